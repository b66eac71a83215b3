/*
 * Encodes values into a growing block, where pos_ ends the written part and size_ is the capacity.
 * Texts and flags come here when the inline path lacks room, integers always. AlignedRoom grows
 * the block and steps over the padding; its caller then fills the room and advances pos_ itself.
 * Misuse throws, while running out of memory ends the process.
 */
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "zumErr/zumErr.h"
#include "zumRspLib/zumRspLib.h"

namespace zumRspLib {
namespace {

// Every growth leaves this much room beyond the need, so a typical call
// allocates once; it is also the smallest block ever allocated.
constexpr size_t kHeadroom = 64;

[[noreturn]] void DieOutOfMemory(size_t bytes) {
    std::fprintf(stderr, "[zumRspLib] unable to allocate a block of %zu bytes\n", bytes);
    std::abort();
}

void PutLittleEndian64(uint8_t* out, uint64_t value) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &value, 8);
    } else {
        for (int i = 0; i < 8; ++i)
            out[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

}  // namespace

// On a throw the block has not been taken over and stays the caller's to free.
Writer::Writer(uint8_t* data, int64_t size) {
    if (size < 0 || (data == nullptr && size != 0)) {
        throw zumErr::Error("[zumRspLib.Writer] bad block: data " +
                            std::string(data ? "set" : "null") + ", size " + std::to_string(size));
    }
    data_ = data;
    size_ = static_cast<size_t>(size);
}

Writer::~Writer() {
    std::free(data_);
}

uint8_t* Writer::AlignedRoom(size_t bytes) {
    // The outer % 8 gives no padding at an aligned offset: 13 needs 3 bytes, 16 needs 0.
    size_t pad = (8 - pos_ % 8) % 8;
    Grow(pad + bytes);
    // The skipped bytes carry no value; zeroing them keeps the block free of
    // leftovers from the arguments it is written over. One 8-byte store covers
    // them (bytes is at least 8, so it stays inside the room).
    std::memset(data_ + pos_, 0, 8);
    pos_ += pad;
    return data_ + pos_;
}

void Writer::Grow(size_t need) {
    if (need <= size_ && pos_ <= size_ - need) return;
    GrowBlock(need);
}

// Doubles until the need and the headroom fit, so many small writes cause few reallocations. An
// empty writer needing 8 bytes has a target of 72 and gets 128. The limit is int64_t's because
// HandBack reports the size in that type.
void Writer::GrowBlock(size_t need) {
    constexpr size_t kMax = static_cast<size_t>(std::numeric_limits<int64_t>::max());
    if (need > kMax - kHeadroom - pos_) DieOutOfMemory(need);
    size_t target = pos_ + need + kHeadroom;
    size_t grown = size_ <= kHeadroom ? kHeadroom : size_;
    while (grown < target) {
        if (grown > kMax / 2) DieOutOfMemory(target);
        grown *= 2;
    }
    auto* moved = static_cast<uint8_t*>(std::realloc(data_, grown));
    if (moved == nullptr) DieOutOfMemory(grown);
    data_ = moved;
    size_ = grown;
}

void Writer::Reserve(size_t bytes) {
    if (bytes <= size_ && pos_ <= size_ - bytes) return;
    constexpr size_t kMax = static_cast<size_t>(std::numeric_limits<int64_t>::max());
    if (bytes > kMax - kHeadroom - pos_) DieOutOfMemory(bytes);
    // Exact size, no doubling: reserving 1000 bytes at offset 0 allocates 1064.
    size_t target = pos_ + bytes + kHeadroom;
    auto* moved = static_cast<uint8_t*>(std::realloc(data_, target));
    if (moved == nullptr) DieOutOfMemory(target);
    data_ = moved;
    size_ = target;
}

void Writer::SetIntAt(size_t at, int64_t value) {
    // Checks only that 8 written bytes lie at an aligned offset, not that they were an integer.
    // Padding may precede the integer, so its offset is Pos() - 8 right after WriteInt.
    if (at % 8 != 0 || at > pos_ || pos_ - at < 8) {
        throw zumErr::Error("[zumRspLib.Writer] no integer at offset " + std::to_string(at));
    }
    PutLittleEndian64(data_ + at, static_cast<uint64_t>(value));
}

void Writer::Truncate(size_t pos) {
    if (pos > pos_) {
        throw zumErr::Error("[zumRspLib.Writer] cannot truncate at " + std::to_string(pos) +
                            " past the end " + std::to_string(pos_));
    }
    pos_ = pos;
}

// The text must not point into this block, which growing may move. Writing "abc" at offset 13 puts
// the length at 16, the text at 24 and pos_ at 27.
void Writer::writeStringUTF8Growing(std::string_view text) {
    uint8_t* at = AlignedRoom(8 + text.size());
    PutLittleEndian64(at, text.size());
    if (!text.empty()) std::memcpy(at + 8, text.data(), text.size());
    pos_ += 8 + text.size();
}

void Writer::writeBoolGrowing(bool on) {
    Grow(1);
    data_[pos_++] = on ? 1 : 0;
}

void Writer::WriteInt(int64_t value) {
    PutLittleEndian64(AlignedRoom(8), static_cast<uint64_t>(value));
    pos_ += 8;
}

void Writer::HandBack(uint8_t** data, int64_t* size) {
    if (data_ == nullptr) {
        data_ = static_cast<uint8_t*>(std::malloc(kHeadroom));
        if (data_ == nullptr) DieOutOfMemory(kHeadroom);
        size_ = kHeadroom;
    }
    *data = data_;
    *size = static_cast<int64_t>(size_);
    // Forgetting the block keeps the destructor from freeing what the caller now owns, and leaves
    // the writer empty and usable again.
    data_ = nullptr;
    size_ = 0;
    pos_ = 0;
}

}  // namespace zumRspLib
