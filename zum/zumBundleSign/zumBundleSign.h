// Signed application bundles. A bundle folder carries a manifest with the SHA-256 digest of
// every other file in it and an Ed25519 signature of that manifest. The publisher signs with
// its private key; the installed application checks a downloaded bundle with the publisher's
// public key before it replaces anything. Bundles are outside input: every fault is an error.
#pragma once

#include <string>
#include <string_view>

#include "zumErr/zumErr.h"

namespace zumBundleSign {

// Files at the top of the bundle folder; neither is listed in the manifest.
inline constexpr std::string_view kManifestName = "MANIFEST";
inline constexpr std::string_view kSignatureName = "MANIFEST.sig";

// The manifest of the folder: the line "velmora-bundle-manifest 1", then one line
// "<sha256 hex> <path relative to the folder>" per regular file, sorted by the path's bytes.
// Throws on a symbolic link, a special file or a name that cannot stand on one line.
std::string MustMakeManifest(const std::string& bundleDir);

// Writes the manifest and its signature (made with the PEM private key) into the folder.
void MustSignBundle(const std::string& bundleDir, std::string_view privateKeyPem);

// Checks the signature of the manifest with the publisher's public key (64 hex digits),
// every listed digest, and that the folder holds nothing else: no file missing from the
// manifest, no symbolic link or special file, no listed path leaving the folder.
zumErr::Err VerifyBundle(const std::string& bundleDir, std::string_view publicKeyHex);

// Ed25519 keys: the private key as PEM text, the public key as 64 hex digits.
struct KeyPair {
    std::string privateKeyPem;
    std::string publicKeyHex;
};
KeyPair MustGenerateKeyPair();
std::string MustPublicKeyHexOfPrivateKey(std::string_view privateKeyPem);
// The 64-byte signature of the data.
std::string MustSign(std::string_view data, std::string_view privateKeyPem);
// False also for a malformed key or signature.
bool VerifySignature(std::string_view data, std::string_view signature,
                     std::string_view publicKeyHex);

}  // namespace zumBundleSign
