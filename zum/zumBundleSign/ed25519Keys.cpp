/*
 * Makes Ed25519 key pairs, signs data and verifies signatures through OpenSSL's EVP interface.
 * Private keys come and go as PEM text, public keys as the hex of their 32 raw bytes, and
 * signatures as 64 raw bytes. OpenSSL objects are held by smart pointers, so they are freed on the
 * throwing paths too. Making keys and signing throw on failure, while VerifySignature answers
 * false.
 */
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

#include "hexText.h"
#include "zumBundleSign/zumBundleSign.h"

namespace zumBundleSign {

namespace {

constexpr size_t kPublicKeyBytes = 32;
constexpr size_t kSignatureBytes = 64;

// The deleters are types without state, so the smart pointers need no function passed at each
// construction and cannot be given the wrong one.
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using BioPtr = std::unique_ptr<BIO, BioFree>;

[[noreturn]] void ThrowOpenSsl(const std::string& what) {
    const unsigned long code = ERR_get_error();
    // Takes the oldest queued error as the reason and drops the rest, which a later failure would
    // otherwise report as its own. With an empty queue the message has no reason part.
    ERR_clear_error();
    char reason[256] = "";
    if (code) ERR_error_string_n(code, reason, sizeof reason);
    throw zumErr::Error("[zumBundleSign] " + what + (code ? std::string(": ") + reason : ""));
}

PkeyPtr MustReadPrivateKey(std::string_view pem) {
    // The BIO reads the caller's bytes in place, without a copy, so pem must outlive it.
    BioPtr bio(BIO_new_mem_buf(pem.data(), int(pem.size())));
    if (!bio) ThrowOpenSsl("cannot read the private key");
    PkeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    if (!key) ThrowOpenSsl("cannot read the private key");
    // The PEM reader accepts other kinds of key too, such as RSA, so the kind is checked here.
    if (EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        throw zumErr::Error("[zumBundleSign] the private key is not an Ed25519 key");
    return key;
}

std::string MustPublicKeyHex(EVP_PKEY* key) {
    unsigned char raw[kPublicKeyBytes];
    // Goes in as the room in the buffer and comes back as the number of bytes written.
    size_t length = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(key, raw, &length) != 1 || length != kPublicKeyBytes)
        ThrowOpenSsl("cannot take the public key");
    return ToHex(std::string_view(reinterpret_cast<const char*>(raw), length));
}

}  // namespace

KeyPair MustGenerateKeyPair() {
    PkeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!key) ThrowOpenSsl("cannot make a key pair");
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio ||
        PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        ThrowOpenSsl("cannot write the private key");
    char* data = nullptr;
    // The data still belongs to the BIO; the string below copies it before the BIO is freed. No
    // cipher was named above, so this PEM text is not encrypted.
    const long length = BIO_get_mem_data(bio.get(), &data);
    return KeyPair{std::string(data, size_t(length)), MustPublicKeyHex(key.get())};
}

std::string MustPublicKeyHexOfPrivateKey(std::string_view privateKeyPem) {
    // The temporary key lives until the whole expression ends, so the raw pointer stays valid
    // during the call.
    return MustPublicKeyHex(MustReadPrivateKey(privateKeyPem).get());
}

std::string MustSign(std::string_view data, std::string_view privateKeyPem) {
    PkeyPtr key = MustReadPrivateKey(privateKeyPem);
    MdCtxPtr ctx(EVP_MD_CTX_new());
    // Sized in advance because OpenSSL writes straight into it; any other final length counts as a
    // failure.
    std::string signature(kSignatureBytes, '\0');
    size_t length = signature.size();
    // Ed25519 hashes the message itself: no digest is named.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1 ||
        length != kSignatureBytes)
        ThrowOpenSsl("cannot sign");
    return signature;
}

bool VerifySignature(std::string_view data, std::string_view signature,
                     std::string_view publicKeyHex) {
    const std::optional<std::string> raw = FromHex(publicKeyHex);
    // Sizes are checked before OpenSSL sees the data: the key must be 64 hex digits, in either
    // letter case.
    if (!raw || raw->size() != kPublicKeyBytes || signature.size() != kSignatureBytes) return false;
    PkeyPtr key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                            reinterpret_cast<const unsigned char*>(raw->data()),
                                            raw->size()));
    MdCtxPtr ctx(EVP_MD_CTX_new());
    // Only a result of 1 means a match; 0 is a mismatch and a negative value an error, and both
    // give false.
    const bool ok =
        key && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
        EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                         signature.size(), reinterpret_cast<const unsigned char*>(data.data()),
                         data.size()) == 1;
    // A rejected signature can leave errors in the thread's queue, where the next ThrowOpenSsl
    // would pick them up.
    ERR_clear_error();
    return ok;
}

}  // namespace zumBundleSign
