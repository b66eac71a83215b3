/*
 * Decodes values from a borrowed block by moving one offset, pos_, forward through it. With no
 * tags to go by, the caller must read the same types in the same order as they were written. Text
 * and flag reads land here when the header's inline path cannot serve them. Aligned reads go
 * through AlignTo and then Take, which checks the bounds before advancing.
 */
#include <bit>
#include <cstring>
#include <string>

#include "zumErr/zumErr.h"
#include "zumRspLib/zumRspLib.h"

namespace zumRspLib {
namespace {

uint64_t GetLittleEndian64(const uint8_t* in) {
    uint64_t value = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&value, in, 8);
    } else {
        for (int i = 7; i >= 0; --i)
            value = (value << 8) | in[i];
    }
    return value;
}

}  // namespace

Reader::Reader(const uint8_t* data, int64_t size) : data_(data), size_(0) {
    if (size < 0 || (data == nullptr && size != 0)) {
        throw zumErr::Error("[zumRspLib.Reader] bad block: data " +
                            std::string(data ? "set" : "null") + ", size " + std::to_string(size));
    }
    size_ = static_cast<size_t>(size);
}

void Reader::AlignTo(size_t alignment) {
    // pos_ never exceeds size_, so this cannot wrap; a position past the end
    // is caught by the next Take.
    pos_ = (pos_ + alignment - 1) / alignment * alignment;
}

void Reader::ThrowPastEnd(size_t count, const char* what) const {
    throw zumErr::Error("[zumRspLib.Reader] " + std::string(what) + " needs " +
                        std::to_string(count) + " bytes at offset " + std::to_string(pos_) +
                        " but the block has " + std::to_string(size_));
}

// The error text is built out of line, so this stays small enough to inline
// into every read.
const uint8_t* Reader::Take(size_t count, const char* what) {
    // The first test keeps size_ - pos_ from wrapping when AlignTo has stepped past the end, as
    // from 13 to 16 in a 13-byte block.
    if (pos_ > size_ || size_ - pos_ < count) ThrowPastEnd(count, what);
    const uint8_t* at = data_ + pos_;
    pos_ += count;
    return at;
}

std::string Reader::ReadStringUTF8() {
    return std::string(ReadStringUTF8View());
}

std::string_view Reader::readStringUTF8ViewChecked() {
    AlignTo(8);
    size_t lengthAt = pos_;
    auto length = static_cast<int64_t>(GetLittleEndian64(Take(8, "text length")));
    // Unchecked, a negative length would turn into a huge size_t and be reported as a text running
    // past the end.
    if (length < 0) {
        throw zumErr::Error("[zumRspLib.Reader] negative text length " + std::to_string(length) +
                            " at offset " + std::to_string(lengthAt));
    }
    const uint8_t* bytes = Take(static_cast<size_t>(length), "text");
    return std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
}

// ReadBool comes here only with no byte left, so Take throws.
bool Reader::readBoolChecked() {
    return *Take(1, "flag") == 1;
}

int64_t Reader::ReadInt() {
    AlignTo(8);
    return static_cast<int64_t>(GetLittleEndian64(Take(8, "integer")));
}

}  // namespace zumRspLib
