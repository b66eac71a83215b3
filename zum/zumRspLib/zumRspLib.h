// Record encoding of the bridge between the window layer and the core.
//
// Values sit one after another in one malloc-allocated block, with no tags and
// no overall length: texts and integers are 8-byte aligned little-endian, flags
// one byte. The block crosses a C boundary, so it is always allocated, grown
// and freed with malloc/realloc/free.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "zumErr/zumErr.h"

namespace zumRspLib {

// Writes values into a block it owns until HandBack gives the block away.
class Writer {
  public:
    Writer() = default;
    // Takes over a block the caller allocated with malloc (null allowed) and
    // writes over it from its start; the caller must not free it any more.
    Writer(uint8_t* data, int64_t size);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Inline while the block has room, as in a list written into a reserved
    // block; growing is out of line.
    void WriteStringUTF8(std::string_view text) {
        size_t at = (pos_ + 7) / 8 * 8;
        if constexpr (std::endian::native == std::endian::little) {
            if (at <= size_ && size_ - at >= 8 && size_ - at - 8 >= text.size()) {
                // The padding is zeroed (one 8-byte store), as AlignedRoom does.
                std::memset(data_ + pos_, 0, 8);
                uint64_t length = text.size();
                std::memcpy(data_ + at, &length, 8);
                if (!text.empty()) std::memcpy(data_ + at + 8, text.data(), text.size());
                pos_ = at + 8 + text.size();
                return;
            }
        }
        writeStringUTF8Growing(text);
    }
    void WriteBool(bool on) {
        if (pos_ < size_) {
            data_[pos_++] = on ? 1 : 0;
            return;
        }
        writeBoolGrowing(on);
    }
    void WriteInt(int64_t value);

    // Makes room for `bytes` more in one allocation, so a long result whose
    // size is known (or guessed) up front does not grow by doubling.
    void Reserve(size_t bytes);
    // Overwrites an integer written earlier at offset `at`: a count that is
    // known only after what it counts has been written.
    void SetIntAt(size_t at, int64_t value);
    // Drops everything written from offset `pos` on (pos <= Pos()).
    void Truncate(size_t pos);

    // Gives the block and its whole size to the caller, who frees it with
    // free(). A writer that never wrote hands back a fresh 64-byte block.
    void HandBack(uint8_t** data, int64_t* size);

    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }
    size_t Pos() const { return pos_; }

  private:
    void writeStringUTF8Growing(std::string_view text);
    void writeBoolGrowing(bool on);
    // Pads to the next multiple of 8 and makes room for `bytes` (at least 8)
    // after the padding; gives where they go.
    uint8_t* AlignedRoom(size_t bytes);
    void Grow(size_t need);
    void GrowBlock(size_t need);

    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
};

// Reads values from a block it does not own. Every read is checked against the
// handed size: a read that would run past the block throws zumErr::Error.
class Reader {
  public:
    Reader(const uint8_t* data, int64_t size);

    std::string ReadStringUTF8();
    // The same text as a view into the block: valid while the block lives.
    // Inline when the block holds it; the checks and errors of a short block
    // are out of line.
    std::string_view ReadStringUTF8View() {
        size_t at = (pos_ + 7) / 8 * 8;
        if constexpr (std::endian::native == std::endian::little) {
            if (at <= size_ && size_ - at >= 8) {
                uint64_t length;
                std::memcpy(&length, data_ + at, 8);
                if (length <= size_ - at - 8) {
                    pos_ = at + 8 + length;
                    return std::string_view(reinterpret_cast<const char*>(data_ + at + 8),
                                            size_t(length));
                }
            }
        }
        return readStringUTF8ViewChecked();
    }
    // Only the byte 1 is on; any other byte is off.
    bool ReadBool() {
        if (pos_ < size_) return data_[pos_++] == 1;
        return readBoolChecked();
    }
    int64_t ReadInt();

    size_t Pos() const { return pos_; }

  private:
    std::string_view readStringUTF8ViewChecked();
    bool readBoolChecked();
    void AlignTo(size_t alignment);
    const uint8_t* Take(size_t count, const char* what);
    [[noreturn]] void ThrowPastEnd(size_t count, const char* what) const;

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace zumRspLib
