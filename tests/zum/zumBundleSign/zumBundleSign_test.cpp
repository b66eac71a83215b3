/*
 * Signs small bundle folders on disk and checks that verification accepts them untouched and
 * refuses them once altered. Signing leaves a MANIFEST of digests and relative paths, plus a
 * MANIFEST.sig made over that text; verification needs both and the publisher's public key.
 * SignedBundle builds and signs a fresh tree for a test, and VerifyText turns the outcome into a
 * string that is empty on success. The tests share the key pair from Publisher(), while each
 * tampering case gets its own tree, so damage never carries over to the next.
 */
#include "zumBundleSign/zumBundleSign.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "support/TempDir.h"
#include "zumFile/zumFile.h"

namespace {

namespace fs = std::filesystem;

// The pair is generated on the first call and kept for the whole process. Signing and verifying
// must see the same pair: a new one per call would make every signature look like another
// publisher's.
const zumBundleSign::KeyPair& Publisher() {
    static const zumBundleSign::KeyPair pair = zumBundleSign::MustGenerateKeyPair();
    return pair;
}

// A small bundle with nested folders and a name with a space, signed by the publisher.
struct SignedBundle {
    // Must stay declared before bundle, which is initialised from it; members are initialised in
    // declaration order.
    TempDir dir;
    std::string bundle = dir / "Velmora Node Manager.app";

    SignedBundle() {
        zumFile::MustWriteFileWithMkdir(bundle + "/bin/velmora-node-manager", "#!/bin/sh\n");
        // 70000 bytes is more than 64 KiB (65536), so a digest computed from reads of up to that
        // size has to join several pieces.
        zumFile::MustWriteFileWithMkdir(bundle + "/lib/libvelmora_core.so",
                                        std::string(70000, 'x'));
        zumFile::MustWriteFileWithMkdir(bundle + "/share/read me.txt", "abc");
        // Signing comes last because the manifest describes the files present at that moment; one
        // written later would be refused as not in the manifest.
        zumBundleSign::MustSignBundle(bundle, Publisher().privateKeyPem);
    }
    // Only joins the strings, so it also serves for files that do not exist yet, such as
    // lib/evil.so below.
    std::string File(const std::string& relative) const { return bundle + "/" + relative; }
};

// The default key is evaluated at each call and is the publisher's, so a plain VerifyText(bundle)
// is expected to return "" for an untouched bundle.
std::string VerifyText(const std::string& bundle,
                       const std::string& key = Publisher().publicKeyHex) {
    const zumErr::Err err = zumBundleSign::VerifyBundle(bundle, key);
    return err ? err->Text() : "";
}

TEST(ZumBundleSign, ManifestListsEveryFileSortedWithItsDigest) {
    SignedBundle b;
    // SHA-256 of the three bytes "abc", the content of share/read me.txt.
    const std::string abcDigest =
        "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    const std::string manifest = zumFile::MustReadFile(b.File("MANIFEST"));
    EXPECT_TRUE(manifest.starts_with("velmora-bundle-manifest 1\n"));
    // The leading space and the closing newline pin the whole path field, so a longer path that
    // merely contains this one would not match.
    const size_t bin = manifest.find(" bin/velmora-node-manager\n");
    const size_t lib = manifest.find(" lib/libvelmora_core.so\n");
    const size_t share = manifest.find(abcDigest + " share/read me.txt\n");
    ASSERT_NE(bin, std::string::npos);
    ASSERT_NE(lib, std::string::npos);
    ASSERT_NE(share, std::string::npos) << manifest;
    EXPECT_LT(bin, lib);
    EXPECT_LT(lib, share);
    // The signature is computed over the manifest text, so the manifest cannot list the file that
    // holds it.
    EXPECT_EQ(manifest.find("MANIFEST.sig"), std::string::npos);
    // The folder now also holds MANIFEST and MANIFEST.sig. Getting identical text again shows that
    // neither is taken as content when the manifest is made.
    EXPECT_EQ(zumBundleSign::MustMakeManifest(b.bundle), manifest);
    EXPECT_EQ(VerifyText(b.bundle), "");
}

TEST(ZumBundleSign, TamperedBundlesAreRefused) {
    // A well-formed key from a different pair, so the refusal is about who signed and not about
    // the key's format.
    const std::string otherKey = zumBundleSign::MustGenerateKeyPair().publicKeyHex;
    struct Case {
        const char* name;
        // Takes the bundle as const because tampering changes the files on disk, not the object.
        std::function<void(const SignedBundle&)> tamper;
        std::string key;  // empty: the publisher's
        // Searched for as a substring of the error text, so a case can name just the part that
        // matters, as "open" does.
        const char* expected;
    } cases[] = {
        {"changed file",
         [](const SignedBundle& b) { zumFile::MustWriteFile(b.File("share/read me.txt"), "abd"); },
         "", "file changed: share/read me.txt"},
        {"file added",
         [](const SignedBundle& b) { zumFile::MustWriteFile(b.File("lib/evil.so"), "x"); }, "",
         "file not in the manifest: lib/evil.so"},
        {"file removed",
         [](const SignedBundle& b) { fs::remove(b.File("lib/libvelmora_core.so")); }, "",
         "file missing: lib/libvelmora_core.so"},
        {"symbolic link added",
         [](const SignedBundle& b) { fs::create_symlink("/etc/passwd", b.File("lib/passwd")); }, "",
         "not a regular file: lib/passwd"},
        {"listed file replaced by a link",
         [](const SignedBundle& b) {
             // The link target is resolved from share/, so it leads to a real regular file inside
             // the bundle. The expected text shows that the link itself is judged, not the content
             // it leads to.
             fs::remove(b.File("share/read me.txt"));
             fs::create_symlink("../bin/velmora-node-manager", b.File("share/read me.txt"));
         },
         "", "not a regular file: share/read me.txt"},
        {"other publisher's key", [](const SignedBundle&) {}, otherKey,
         "the bundle is not signed by this publisher"},
        {"signature changed",
         [](const SignedBundle& b) {
             std::string sig = zumFile::MustReadFile(b.File("MANIFEST.sig"));
             // Swaps the first hex digit for another valid one: '0' becomes '1', anything else
             // becomes '0'. The file keeps its length and stays readable as hex, so only the
             // signature's value is wrong.
             sig[0] = sig[0] == '0' ? '1' : '0';
             zumFile::MustWriteFile(b.File("MANIFEST.sig"), sig);
         },
         "", "the bundle is not signed by this publisher"},
        {"manifest changed",
         [](const SignedBundle& b) {
             std::string manifest = zumFile::MustReadFile(b.File("MANIFEST"));
             // The added line has the correct shape (64 digits, a space, a path, a newline). The
             // expected error is still the signature's and not a missing "extra", so the signature
             // is checked before the entries are compared with the disk.
             manifest += std::string(64, '0') + " extra\n";
             zumFile::MustWriteFile(b.File("MANIFEST"), manifest);
         },
         "", "the bundle is not signed by this publisher"},
        {"signature missing", [](const SignedBundle& b) { fs::remove(b.File("MANIFEST.sig")); }, "",
         "MANIFEST.sig"},
        {"manifest is a link",
         [](const SignedBundle& b) {
             // The link leads to the unchanged manifest, whose bytes still fit the signature. The
             // case passes only if opening the manifest refuses links.
             fs::rename(b.File("MANIFEST"), b.File("real"));
             fs::create_symlink("real", b.File("MANIFEST"));
         },
         "", "open"},
        {"malformed public key", [](const SignedBundle&) {}, "not hex",
         "the bundle is not signed by this publisher"},
    };
    for (const Case& c : cases) {
        SignedBundle b;
        c.tamper(b);
        const std::string text =
            VerifyText(b.bundle, c.key.empty() ? Publisher().publicKeyHex : c.key);
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.name << ": " << text;
    }
}

TEST(ZumBundleSign, SignedManifestWithEscapingOrDuplicatePathsIsRefused) {
    // A publisher's key cannot make a hostile path acceptable.
    const std::string digest(64, '0');
    // Each body follows a correct first line and gets a genuine signature, so the error has to
    // come from reading the entries. Paths must rise strictly: "b" then "a" and "a" twice both
    // give "out of order at a", which rules out duplicates without a separate check.
    const std::pair<std::string, const char*> manifests[] = {
        {digest + " ../outside\n", "manifest path not allowed: ../outside"},
        {digest + " /etc/passwd\n", "manifest path not allowed: /etc/passwd"},
        {digest + " a//b\n", "manifest path not allowed: a//b"},
        {digest + " MANIFEST.sig\n", "manifest path not allowed"},
        {digest + " b\n" + digest + " a\n", "manifest out of order at a"},
        {digest + " a\n" + digest + " a\n", "manifest out of order at a"},
        {std::string(63, '0') + "G a\n", "manifest digest malformed"},
        {digest + " a", "manifest line not ended"},
    };
    for (const auto& [body, expected] : manifests) {
        TempDir dir;
        const std::string manifest = "velmora-bundle-manifest 1\n" + body;
        zumFile::MustWriteFile(dir / "MANIFEST", manifest);
        // Signs exactly the bytes written to MANIFEST above; a difference of even one byte would
        // end in the signature error and never reach the entry checks.
        const std::string signature = zumBundleSign::MustSign(manifest, Publisher().privateKeyPem);
        std::string hex;
        // Writes the raw signature as lowercase hex, high half first: byte 0xab gives digits[10]
        // and digits[11], "ab". The unsigned type matters, since a negative char would index
        // before the table.
        for (unsigned char c : signature) {
            static const char digits[] = "0123456789abcdef";
            hex += digits[c >> 4];
            hex += digits[c & 15];
        }
        // The folder holds nothing but the manifest and its signature, so these refusals cannot
        // depend on a listed file being present.
        zumFile::MustWriteFile(dir / "MANIFEST.sig", hex + "\n");
        const std::string text = VerifyText(dir.path());
        EXPECT_NE(text.find(expected), std::string::npos) << body << ": " << text;
    }
}

TEST(ZumBundleSign, SigningRefusesLinksAndOtherKeyTypes) {
    TempDir dir;
    zumFile::MustWriteFileWithMkdir(dir / "app/bin/run", "x");
    // The target is relative to the link's own folder, so it stays inside the app. Signing refuses
    // it all the same.
    fs::create_symlink("bin/run", dir / "app/run");
    const auto pair = Publisher();
    EXPECT_THROW(zumBundleSign::MustSignBundle(dir / "app", pair.privateKeyPem), zumErr::Error);
    // A refused signing must not leave a manifest behind.
    EXPECT_FALSE(fs::exists(dir / "app/MANIFEST"));

    // A genuine P-256 key, so the PEM text parses and the refusal below can only concern the key
    // type. The unique_ptr deleters free the OpenSSL objects on every way out of the test.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> ec(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    ASSERT_EQ(PEM_write_bio_PrivateKey(bio.get(), ec.get(), nullptr, nullptr, 0, nullptr, nullptr),
              1);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);  // sets data: call it first
    // The memory belongs to bio and is not null-terminated, so it is copied with its explicit
    // length.
    const std::string ecPem(data, size_t(size));
    // Written as try and catch because the message is compared too; EXPECT_THROW checks the type
    // alone.
    try {
        zumBundleSign::MustSign("x", ecPem);
        ADD_FAILURE() << "an EC key signed";
    } catch (const zumErr::Error& e) {
        EXPECT_EQ(e.Text(), "[zumBundleSign] the private key is not an Ed25519 key");
    }
    EXPECT_THROW(zumBundleSign::MustSign("x", "not a key"), zumErr::Error);
}

TEST(ZumBundleSign, PublicKeyComesFromThePrivateKey) {
    const auto pair = zumBundleSign::MustGenerateKeyPair();
    // An Ed25519 public key has 32 bytes, which is 64 hex digits.
    EXPECT_EQ(pair.publicKeyHex.size(), 64u);
    EXPECT_EQ(zumBundleSign::MustPublicKeyHexOfPrivateKey(pair.privateKeyPem), pair.publicKeyHex);
    const std::string signature = zumBundleSign::MustSign("data", pair.privateKeyPem);
    EXPECT_TRUE(zumBundleSign::VerifySignature("data", signature, pair.publicKeyHex));
    EXPECT_FALSE(zumBundleSign::VerifySignature("Data", signature, pair.publicKeyHex));
    // Dropping the first byte leaves 63 of the 64 signature bytes. A wrong length must give false,
    // like any other mismatch.
    EXPECT_FALSE(zumBundleSign::VerifySignature("data", signature.substr(1), pair.publicKeyHex));
}

}  // namespace
