// velmora-sign-bundle: makes a signed update archive from a release bundle folder.
//   velmora-sign-bundle --key KEY.pem BUNDLE_FOLDER OUTPUT.zip
//   velmora-sign-bundle --new-key KEY.pem      (a new Ed25519 key; prints its public key)
//   velmora-sign-bundle --public-key KEY.pem   (prints the public key for the build setting)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "bundleArchive.h"
#include "zumBundleSign/zumBundleSign.h"
#include "zumFile/zumFile.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: velmora-sign-bundle --key KEY.pem BUNDLE_FOLDER OUTPUT.zip\n"
                 "       velmora-sign-bundle --new-key KEY.pem\n"
                 "       velmora-sign-bundle --public-key KEY.pem\n");
    return 2;
}

// The private key goes to a new file only its owner can read; an existing file is kept.
void MustWriteNewKeyFile(const std::string& path, const std::string& pem) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw zumErr::SysError("[velmora-sign-bundle] create " + path, errno);
    const bool written = ::write(fd, pem.data(), pem.size()) == ssize_t(pem.size());
    if (::close(fd) != 0 || !written) {
        ::unlink(path.c_str());
        throw zumErr::Error("[velmora-sign-bundle] cannot write " + path);
    }
}

void Sign(const std::string& keyFile, const std::string& bundleDir, const std::string& zipPath) {
    const std::string pem = zumFile::MustReadFile(keyFile);
    zumBundleSign::MustSignBundle(bundleDir, pem);
    // The same check the installed application makes, so a bad bundle never leaves here.
    const std::string publicKey = zumBundleSign::MustPublicKeyHexOfPrivateKey(pem);
    if (zumErr::Err err = zumBundleSign::VerifyBundle(bundleDir, publicKey)) throw *err;
    signBundle::MustZipBundle(bundleDir, signBundle::kBundleName, zipPath);
    std::printf("%s: signed with public key %s\n", zipPath.c_str(), publicKey.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    const bool sign = command == "--key" && argc == 5;
    const bool newKey = command == "--new-key" && argc == 3;
    const bool publicKey = command == "--public-key" && argc == 3;
    if (!sign && !newKey && !publicKey) return Usage();
    zumErr::Err err = zumErr::PanicToError([&] {
        if (sign) {
            Sign(argv[2], argv[3], argv[4]);
        } else if (newKey) {
            const zumBundleSign::KeyPair pair = zumBundleSign::MustGenerateKeyPair();
            MustWriteNewKeyFile(argv[2], pair.privateKeyPem);
            std::printf("%s\n", pair.publicKeyHex.c_str());
        } else {
            const std::string pem = zumFile::MustReadFile(argv[2]);
            std::printf("%s\n", zumBundleSign::MustPublicKeyHexOfPrivateKey(pem).c_str());
        }
    });
    if (err) {
        std::fprintf(stderr, "%s\n", err->Text().c_str());
        return 1;
    }
    return 0;
}
