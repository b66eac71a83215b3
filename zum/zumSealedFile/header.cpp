/*
 * Writes and parses the header of a sealed file, and classifies input that cannot be accepted.
 * EncodeHeader and ReadHeader must keep the same field order and widths, as the fields carry no
 * tags. ReadHeader moves a Cursor through the fields, stops at the first problem, and ends by
 * comparing the remaining size with the recorded content length. It works on sizes and settings
 * alone: neither the passphrase check nor the tag is verified here.
 */
#include <cstring>

#include "zumSealedFile/layout.h"

namespace zumSealedFile {
namespace {

// Reads little-endian fields; a field that runs past the end marks the input
// as cut short and reads nothing.
class Cursor {
  public:
    explicit Cursor(std::string_view in) : in_(in) {}

    bool Bytes(size_t n, std::string_view& out) {
        // pos_ never passes the end, so the subtraction cannot wrap, whereas pos_ + n could for a
        // huge n.
        if (in_.size() - pos_ < n) return false;
        out = in_.substr(pos_, n);
        pos_ += n;
        return true;
    }
    template <class Int>
    bool Number(Int& out) {
        std::string_view bytes;
        if (!Bytes(sizeof(Int), bytes)) return false;
        uint64_t value = 0;
        // Runs from the last byte, the highest one, down: the bytes 02 01 give 0x0102, or 258.
        for (size_t i = sizeof(Int); i-- > 0;)
            value = value << 8 | static_cast<unsigned char>(bytes[i]);
        out = Int(value);
        return true;
    }
    // One length byte, then that many bytes.
    bool Field(std::string_view& out) {
        uint8_t length = 0;
        return Number(length) && Bytes(length, out);
    }
    size_t Pos() const { return pos_; }
    size_t Left() const { return in_.size() - pos_; }

  private:
    std::string_view in_;
    size_t pos_ = 0;
};

template <class Int>
void PutNumber(std::string& out, Int value) {
    // The width comes from the argument's type, so changing the type of a header field changes the
    // file format.
    for (size_t i = 0; i < sizeof(Int); ++i)
        out.push_back(char(uint64_t(value) >> (8 * i) & 0xff));
}

void PutField(std::string& out, std::string_view bytes) {
    // The length is a single byte, so a field may hold at most 255 bytes; a longer one would
    // record a wrong length.
    out.push_back(char(bytes.size()));
    out.append(bytes);
}

// Builds a fresh result, so fields parsed before the failure are not passed on; only the version
// is, once it is known.
HeaderRead Fail(Failure why, uint16_t version = 0) {
    HeaderRead read;
    read.Result = why;
    read.Found.Version = version;
    return read;
}

}  // namespace

namespace layout {

bool KdfWithinBounds(const KdfParams& params) {
    if (params.Log2N < kMinLog2N || params.Log2N > kMaxLog2N) return false;
    // A zero R or P would make a product below zero and slip under its limit. The upper bounds
    // keep the products small.
    if (params.R == 0 || params.P == 0 || params.R > 64 || params.P > 64) return false;
    const uint64_t n = uint64_t(1) << params.Log2N;
    // With Log2N 15, R 8 and P 1, n is 32768, the memory 128 * 8 * 32768 = 33554432 bytes and the
    // work 262144.
    return 128 * uint64_t(params.R) * n <= kMaxKdfMemoryBytes &&
           n * params.R * params.P <= kMaxKdfWork;
}

// Checks nothing itself: ReadHeader accepts the result only if the settings are within bounds and
// salt, nonce and check have their fixed sizes.
std::string EncodeHeader(const KdfParams& params, std::string_view salt, std::string_view nonce,
                         std::string_view check, uint64_t contentBytes) {
    std::string out(kMagic);
    PutNumber(out, kFormatVersion);
    PutField(out, kKdfName);
    PutNumber(out, params.Log2N);
    PutNumber(out, params.R);
    PutNumber(out, params.P);
    PutField(out, salt);
    PutField(out, kCipherName);
    PutField(out, nonce);
    PutField(out, check);
    PutNumber(out, contentBytes);
    return out;
}

}  // namespace layout

HeaderRead ReadHeader(std::string_view file) {
    using namespace layout;
    if (file.empty()) return Fail(Failure::Empty);
    if (file.size() < kMagic.size()) {
        // Input too short for the magic counts as cut short only if it matches the magic so far.
        return Fail(kMagic.starts_with(file) ? Failure::Truncated : Failure::NotOurs);
    }
    if (!file.starts_with(kMagic)) return Fail(Failure::NotOurs);

    Cursor in(file.substr(kMagic.size()));
    HeaderRead read;
    Header& h = read.Found;
    if (!in.Number(h.Version)) return Fail(Failure::Truncated);
    // What follows the version may change with it.
    if (h.Version != kFormatVersion) return Fail(Failure::UnknownVersion, h.Version);

    std::string_view kdfName, salt, cipherName, nonce, check;
    // A length byte that is not the one this version writes is damage.
    auto fixed = [&](std::string_view& out, size_t size) {
        // A length byte reaching past the end of the input gives Truncated, even if the length is
        // also wrong; Damaged needs a complete field of the wrong size.
        if (!in.Field(out)) return Failure::Truncated;
        return out.size() == size ? Failure::None : Failure::Damaged;
    };
    if (!in.Field(kdfName)) return Fail(Failure::Truncated, h.Version);
    if (kdfName != kKdfName) return Fail(Failure::UnsupportedSettings, h.Version);
    if (!in.Number(h.Kdf.Log2N) || !in.Number(h.Kdf.R) || !in.Number(h.Kdf.P)) {
        return Fail(Failure::Truncated, h.Version);
    }
    // The settings come from the file, so they are bounded before a caller can spend memory or
    // time on them.
    if (!KdfWithinBounds(h.Kdf)) return Fail(Failure::UnsupportedSettings, h.Version);
    if (Failure f = fixed(salt, kSaltBytes); f != Failure::None) return Fail(f, h.Version);
    if (!in.Field(cipherName)) return Fail(Failure::Truncated, h.Version);
    if (cipherName != kCipherName) return Fail(Failure::UnsupportedSettings, h.Version);
    if (Failure f = fixed(nonce, kNonceBytes); f != Failure::None) return Fail(f, h.Version);
    if (Failure f = fixed(check, kCheckBytes); f != Failure::None) return Fail(f, h.Version);
    if (!in.Number(h.ContentBytes)) return Fail(Failure::Truncated, h.Version);
    h.Salt = salt;
    h.Nonce = nonce;
    h.PassphraseCheck = check;
    // The cursor started behind the magic, so its size is added back; the sum is the offset where
    // the content begins.
    h.AuthenticatedBytes = kMagic.size() + in.Pos();

    // ContentBytes comes from the file, so adding the tag size to it could overflow; the tag is
    // subtracted from what is left instead, once that is known to be large enough. For a recorded
    // length of 100, 99 remaining bytes mean Truncated and 101 mean Damaged.
    if (in.Left() < kTagBytes || in.Left() - kTagBytes < h.ContentBytes) {
        return Fail(Failure::Truncated, h.Version);
    }
    if (in.Left() - kTagBytes > h.ContentBytes) return Fail(Failure::Damaged, h.Version);
    return read;
}

}  // namespace zumSealedFile
