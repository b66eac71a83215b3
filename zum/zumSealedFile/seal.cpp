/*
 * Seals a byte string under a passphrase and opens it again through OpenSSL's EVP calls. Sealing
 * derives the key, encodes a header with the salt, nonce and check value, then grows that same
 * string by the ciphertext and the tag. Opening slices the file by its parsed header, compares the
 * check value and then decrypts. Both directions go through MustStartCipher and then MustUpdate,
 * in that order, because associated data has to enter the cipher before content. The helpers throw
 * on a library failure, which Open turns into a Failure value.
 */
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>

#include "zumErr/zumErr.h"
#include "zumSealedFile/layout.h"

namespace zumSealedFile {
namespace {

using namespace layout;

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// Reports the oldest queued library error and clears the rest, so a later failure does not pick up
// a stale reason. With an empty queue the message is what alone.
[[noreturn]] void ThrowOpenSsl(const std::string& what) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    char reason[256] = "";
    if (code) ERR_error_string_n(code, reason, sizeof reason);
    throw zumErr::Error("[zumSealedFile] " + what + (code ? std::string(": ") + reason : ""));
}

const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

unsigned char* Bytes(std::string& text) {
    return reinterpret_cast<unsigned char*>(text.data());
}

// The cipher key and, after it, the value that tells a wrong passphrase from
// damage. Wiped when it goes.
class DerivedKey {
  public:
    DerivedKey() = default;
    ~DerivedKey() { OPENSSL_cleanse(bytes_, sizeof bytes_); }
    // Not copyable, so the key bytes stay in the one array the destructor wipes.
    DerivedKey(const DerivedKey&) = delete;
    DerivedKey& operator=(const DerivedKey&) = delete;

    void MustDerive(std::string_view passphrase, std::string_view salt, const KdfParams& p) {
        // p must already be within bounds. Log2N 16 gives n = 65536, and with R 8 scrypt needs 128
        // * 8 * 65536 bytes, which is 64 MiB.
        const uint64_t n = uint64_t(1) << p.Log2N;
        // Bounded by KdfWithinBounds; the engine's own default limit is lower.
        const uint64_t maxMemory = 2 * kMaxKdfMemoryBytes;
        // A null pointer is not taken for an empty passphrase.
        const char* pass = passphrase.empty() ? "" : passphrase.data();
        // One derivation fills all 48 bytes: the first 32 are the key, the last 16 the check
        // value.
        if (EVP_PBE_scrypt(pass, passphrase.size(), Bytes(salt), salt.size(), n, p.R, p.P,
                           maxMemory, bytes_, sizeof bytes_) != 1) {
            ThrowOpenSsl("key derivation failed");
        }
    }
    const unsigned char* Key() const { return bytes_; }
    std::string_view Check() const {
        return std::string_view(reinterpret_cast<const char*>(bytes_) + kKeyBytes, kCheckBytes);
    }

  private:
    unsigned char bytes_[kKeyBytes + kCheckBytes] = {};
};

std::string MustRandom(size_t n) {
    std::string out(n, '\0');
    if (RAND_bytes(Bytes(out), int(n)) != 1) ThrowOpenSsl("no random bytes");
    return out;
}

// Runs the cipher over in, appending to out, in pieces the library's int
// lengths can take.
void MustUpdate(EVP_CIPHER_CTX* ctx, std::string_view in, unsigned char* out) {
    constexpr size_t kPiece = size_t(1) << 30;
    static_assert(kPiece <= size_t(INT_MAX));
    while (!in.empty()) {
        const size_t n = std::min(in.size(), kPiece);
        int written = 0;
        // GCM output is as long as its input, so another count is a failure and out can advance by
        // n. The buffer behind out needs room for all of in.
        if (EVP_CipherUpdate(ctx, out, &written, Bytes(in), int(n)) != 1 || size_t(written) != n) {
            ThrowOpenSsl("cipher failed");
        }
        in.remove_prefix(n);
        out += n;
    }
}

CipherCtxPtr MustStartCipher(const DerivedKey& key, std::string_view nonce, std::string_view aad,
                             bool encrypt) {
    CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx) ThrowOpenSsl("no cipher context");
    // The nonce length has to be set after the cipher is chosen and before the nonce is loaded,
    // hence the two init calls around it.
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, encrypt) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(nonce.size()), nullptr) != 1 ||
        EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, key.Key(), Bytes(nonce), encrypt) != 1) {
        ThrowOpenSsl("cipher setup failed");
    }
    int ignored = 0;
    // A null output buffer marks the input as associated data: the tag covers it, but it is not
    // encrypted.
    if (EVP_CipherUpdate(ctx.get(), nullptr, &ignored, Bytes(aad), int(aad.size())) != 1) {
        ThrowOpenSsl("cipher setup failed");
    }
    return ctx;
}

Opened Refused(Failure why, uint16_t version = 0) {
    Opened opened;
    opened.Result = why;
    opened.Version = version;
    return opened;
}

}  // namespace

std::string MustSeal(std::string_view content, std::string_view passphrase,
                     const KdfParams& params) {
    if (!KdfWithinBounds(params)) {
        throw zumErr::Error("[zumSealedFile] key derivation settings out of bounds");
    }
    // Salt and nonce are drawn anew for each seal, because GCM must not meet the same nonce twice
    // under one key.
    const std::string salt = MustRandom(kSaltBytes);
    const std::string nonce = MustRandom(kNonceBytes);
    DerivedKey key;
    key.MustDerive(passphrase, salt, params);
    std::string file = EncodeHeader(params, salt, nonce, key.Check(), content.size());
    const size_t headerBytes = file.size();

    // file holds just the header here, which makes it the associated data. Resizing it first would
    // authenticate bytes that Open does not pass.
    CipherCtxPtr ctx = MustStartCipher(key, nonce, file, true);
    file.resize(headerBytes + content.size() + kTagBytes);
    MustUpdate(ctx.get(), content, Bytes(file) + headerBytes);
    int last = 0;
    // Finishing writes nothing in GCM, so both calls can point just behind the content. The tag
    // can be read only after finishing.
    if (EVP_CipherFinal_ex(ctx.get(), Bytes(file) + headerBytes + content.size(), &last) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kTagBytes),
                            Bytes(file) + headerBytes + content.size()) != 1) {
        ThrowOpenSsl("cipher failed");
    }
    return file;
}

Opened Open(std::string_view file, std::string_view passphrase) {
    HeaderRead read = ReadHeader(file);
    if (read.Result != Failure::None) return Refused(read.Result, read.Found.Version);
    const Header& h = read.Found;
    const uint16_t version = h.Version;
    // The slices rely on ReadHeader having matched the lengths to the file: substr throws on a
    // start past the end and silently shortens a slice that runs over it.
    const std::string_view aad = file.substr(0, h.AuthenticatedBytes);
    const std::string_view ciphertext = file.substr(h.AuthenticatedBytes, h.ContentBytes);
    std::string tag(file.substr(h.AuthenticatedBytes + h.ContentBytes, kTagBytes));

    Opened opened;
    opened.Version = version;
    try {
        DerivedKey key;
        key.MustDerive(passphrase, h.Salt, h.Kdf);
        // Compared in constant time and before any decryption, so a wrong passphrase is not
        // reported as damage.
        if (CRYPTO_memcmp(key.Check().data(), h.PassphraseCheck.data(), kCheckBytes) != 0) {
            return Refused(Failure::WrongPassphrase, version);
        }
        CipherCtxPtr ctx = MustStartCipher(key, h.Nonce, aad, false);
        opened.Content.resize(ciphertext.size());
        MustUpdate(ctx.get(), ciphertext, Bytes(opened.Content));
        // The final call compares against this tag, so it has to be set first.
        if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kTagBytes), Bytes(tag)) != 1) {
            ThrowOpenSsl("cipher failed");
        }
        unsigned char none[16];  // GCM writes nothing at the end
        int last = 0;
        // The content was decrypted before its tag could be checked, so on a mismatch it is wiped
        // rather than returned.
        if (EVP_CipherFinal_ex(ctx.get(), none, &last) != 1) {
            ERR_clear_error();
            Wipe(opened.Content);
            return Refused(Failure::Damaged, version);
        }
    } catch (const zumErr::Error&) {
        Wipe(opened.Content);
        return Refused(Failure::CryptoFailure, version);
    }
    return opened;
}

void Wipe(std::string& secret) {
    // clear alone would leave the old bytes in the string's buffer.
    if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
    secret.clear();
}

}  // namespace zumSealedFile
