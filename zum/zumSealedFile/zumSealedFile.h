// A byte string sealed under a passphrase, in a file format of our own: the
// key comes from the passphrase through scrypt, the content is encrypted and
// authenticated with AES-256-GCM, and the header that names both (with their
// parameters, salt and nonce) is authenticated with it. docs/backup-file-format.md
// gives the layout. Sealed files are outside input: Open refuses anything it
// cannot fully check, and says which way it failed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "zumErr/zumErr.h"

namespace zumSealedFile {

// scrypt's cost: N = 2^Log2N, block size R, parallelism P. Memory is
// 128 * R * N bytes; time grows with N * R * P.
struct KdfParams {
    uint8_t Log2N = 16;
    uint32_t R = 8;
    uint32_t P = 1;
    bool operator==(const KdfParams&) const = default;
};
// About half a second of one core of the machine it was measured on, 64 MiB.
inline constexpr KdfParams kDefaultKdf{16, 8, 1};

// What Open accepts: settings outside these bounds would let a file make the
// reader spend unbounded memory or time before its passphrase is checked.
inline constexpr unsigned kMinLog2N = 10;
inline constexpr unsigned kMaxLog2N = 20;
inline constexpr uint64_t kMaxKdfMemoryBytes = uint64_t(256) << 20;
inline constexpr uint64_t kMaxKdfWork = uint64_t(1) << 23;  // N * R * P

inline constexpr uint16_t kFormatVersion = 1;

// Throws zumErr::Error on a failure of the crypto library, or when params are
// outside the bounds above.
std::string MustSeal(std::string_view content, std::string_view passphrase,
                     const KdfParams& params = kDefaultKdf);

enum class Failure {
    None,
    Empty,                // no bytes at all
    NotOurs,              // does not begin with the format's magic
    UnknownVersion,       // a format version this reader does not know
    UnsupportedSettings,  // a KDF or cipher it does not know, or parameters beyond its bounds
    Truncated,            // ends before the header or the content does
    Damaged,              // fails its integrity check, or has bytes after the end
    WrongPassphrase,      // the passphrase check does not match
    CryptoFailure,        // the crypto library failed
};

// The header, read and checked without the passphrase.
struct Header {
    uint16_t Version = 0;
    KdfParams Kdf;
    std::string Salt;
    std::string Nonce;
    std::string PassphraseCheck;
    size_t AuthenticatedBytes = 0;  // the header's length, ciphertext length included
    uint64_t ContentBytes = 0;
};

struct HeaderRead {
    Header Found;
    Failure Result = Failure::None;
};
HeaderRead ReadHeader(std::string_view file);

struct Opened {
    std::string Content;  // empty unless Result is None
    Failure Result = Failure::None;
    uint16_t Version = 0;  // as found, for UnknownVersion
};
// The content the passphrase sealed. A wrong passphrase and damage are told
// apart by a check value derived with the key: a damaged salt or KDF setting
// reads as a wrong passphrase, damage anywhere else as damage.
Opened Open(std::string_view file, std::string_view passphrase);

// Overwrites the text's bytes in a way the compiler keeps, then empties it.
void Wipe(std::string& secret);

// Wipes the text when the scope ends, however it ends.
class WipeAtEnd {
  public:
    explicit WipeAtEnd(std::string& secret) : secret_(secret) {}
    ~WipeAtEnd() { Wipe(secret_); }
    WipeAtEnd(const WipeAtEnd&) = delete;
    WipeAtEnd& operator=(const WipeAtEnd&) = delete;

  private:
    std::string& secret_;
};

}  // namespace zumSealedFile
