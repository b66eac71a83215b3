/*
 * Signs a bundle folder and checks a signed one. Signing walks the folder, takes the SHA-256
 * digest of the files in it, and writes a text manifest plus a signature over that text. Checking
 * reads both files back under a size cap, verifies the signature before it parses the manifest,
 * then walks the folder again and compares what it finds with the list, in both directions. Both
 * sides share the walk and the path rule and pass over the two files that signing adds. Failures
 * travel as exceptions, which VerifyBundle turns into a returned error.
 */
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "hexText.h"
#include "zumBundleSign/zumBundleSign.h"
#include "zumFile/uniqueFd.h"
#include "zumFile/zumFile.h"

namespace fs = std::filesystem;

namespace zumBundleSign {

namespace {

// The line end is part of the constant, so a first line ending in "10" does not pass for one
// ending in "1".
constexpr std::string_view kHeaderLine = "velmora-bundle-manifest 1\n";
// A SHA-256 digest has 32 bytes, two hex digits each.
constexpr size_t kDigestHexLength = 64;
// Far above any real bundle's manifest; a signed file is read whole before it is checked.
constexpr size_t kMaxManifestBytes = size_t(16) << 20;
// A signature file as written here has 129 bytes: 64 signature bytes as 128 hex digits, and a line
// end.
constexpr size_t kMaxSignatureFileBytes = 1024;

[[noreturn]] void Fail(const std::string& what) {
    throw zumErr::Error("[zumBundleSign] " + what);
}

// The descriptor of a regular file, opened without following a symbolic link.
class RegularFile {
  public:
    explicit RegularFile(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)) {
        if (!fd_.Valid()) throw zumErr::SysError("[zumBundleSign] open " + path, errno);
        struct stat st {};
        // The type and size are asked of the open descriptor, not of the path, so they belong to
        // the very file that is read later, even if the path is replaced meanwhile.
        if (::fstat(fd_.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
            Fail("not a regular file: " + path);
        }
        size_ = size_t(st.st_size);
    }

    int fd() const { return fd_.Get(); }
    size_t size() const { return size_; }

  private:
    zumFile::UniqueFd fd_;
    size_t size_ = 0;
};

// Calls onChunk with the file's bytes in order.
template <typename OnChunk>
void MustReadChunks(const RegularFile& file, const std::string& path, OnChunk onChunk) {
    std::vector<char> buffer(size_t(64) << 10);
    for (;;) {
        const ssize_t n = ::read(file.fd(), buffer.data(), buffer.size());
        // A signal can interrupt a read before it has taken anything; that is no failure, so the
        // read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw zumErr::SysError("[zumBundleSign] read " + path, errno);
        if (n == 0) return;
        // The view points into the buffer, which the next read overwrites: onChunk must use or
        // copy the bytes before it returns.
        onChunk(std::string_view(buffer.data(), size_t(n)));
    }
}

std::string MustReadSmallFile(const std::string& path, size_t maxBytes) {
    RegularFile file(path);
    // Refuses a large file before reading any of it. The check inside the loop is still needed, as
    // the file may grow after its size was taken. A file of exactly maxBytes passes.
    if (file.size() > maxBytes) Fail("file too large: " + path);
    std::string content;
    MustReadChunks(file, path, [&](std::string_view chunk) {
        if (content.size() + chunk.size() > maxBytes) Fail("file too large: " + path);
        content.append(chunk);
    });
    return content;
}

std::string MustSha256Hex(const std::string& path) {
    RegularFile file(path);
    // Owned by a smart pointer because the callback below and the reads can throw.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        Fail("cannot start a digest");
    MustReadChunks(file, path, [&](std::string_view chunk) {
        if (EVP_DigestUpdate(ctx.get(), chunk.data(), chunk.size()) != 1)
            Fail("cannot digest " + path);
    });
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) Fail("cannot digest " + path);
    // Gives 64 lowercase digits, the only digest form MustParseManifest accepts.
    return ToHex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

// A path below the bundle folder: relative, no empty, "." or ".." component, on one line.
bool IsBundlePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    // The length 3 is given because a plain literal would end at its NUL and leave that character
    // out of the set. A line break in a name would split its manifest line in two.
    if (path.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos) return false;
    size_t start = 0;
    // For "a//b" the first part is "a", then start is 2 and the next slash is also at 2, so the
    // part is empty and the path is refused. After the last part start is size + 1, which ends the
    // loop.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

// Compares the whole relative path, so a file with the same name in a subfolder is still listed
// and checked.
bool IsSignatureFile(const std::string& relative) {
    return relative == kManifestName || relative == kSignatureName;
}

// Every entry below the folder, symbolic links not followed, each reported with its path
// relative to the folder. A link or a special file is an error.
template <typename OnFile>
void MustWalkBundle(const std::string& bundleDir, OnFile onFile) {
    std::error_code ec;
    // The status is that of the name itself, so a symbolic link to a folder is refused as the
    // bundle.
    const fs::file_status top = fs::symlink_status(bundleDir, ec);
    if (ec || !fs::is_directory(top)) Fail("not a bundle folder: " + bundleDir);
    fs::recursive_directory_iterator it(bundleDir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string relative = path.lexically_relative(bundleDir).generic_string();
        const fs::file_status status = it->symlink_status(ec);
        if (ec) break;
        // Folders are entered but not reported; the manifest lists files only. A link to a folder
        // does not count as one here and fails on the next line.
        if (fs::is_directory(status)) continue;
        if (!fs::is_regular_file(status)) Fail("not a regular file: " + relative);
        if (!IsBundlePath(relative)) Fail("file name not allowed: " + relative);
        onFile(path.string(), relative);
    }
    // A failed step also ends the loop, so without this check a walk cut short would pass for a
    // complete one.
    if (ec) Fail("cannot list " + bundleDir + ": " + ec.message());
}

// Path -> digest of a manifest whose signature has been checked.
std::map<std::string, std::string> MustParseManifest(std::string_view text) {
    if (!text.starts_with(kHeaderLine)) Fail("manifest header missing");
    std::map<std::string, std::string> entries;
    size_t start = kHeaderLine.size();
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos) Fail("manifest line not ended");
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // The shortest line has 66 characters: 64 digits, a space and a path of one character.
        if (line.size() < kDigestHexLength + 2 || line[kDigestHexLength] != ' ')
            Fail("manifest line malformed");
        const std::string digest(line.substr(0, kDigestHexLength));
        const std::string path(line.substr(kDigestHexLength + 1));
        // Converting there and back leaves one spelling for each digest: "AB" comes back as "ab"
        // and is refused. VerifyBundle can therefore compare digests as plain text.
        if (!FromHex(digest) || ToHex(*FromHex(digest)) != digest)
            Fail("manifest digest malformed: " + path);
        if (!IsBundlePath(path) || IsSignatureFile(path))
            Fail("manifest path not allowed: " + path);
        // Sorted and unique, as the signer writes it.
        if (!entries.empty() && entries.rbegin()->first >= path)
            Fail("manifest out of order at " + path);
        // The order check has shown that this path is greater than those before it, so the end is
        // the right place and no search is needed.
        entries.emplace_hint(entries.end(), path, digest);
    }
    return entries;
}

}  // namespace

std::string MustMakeManifest(const std::string& bundleDir) {
    std::vector<std::pair<std::string, std::string>> lines;  // path, digest
    MustWalkBundle(bundleDir, [&](const std::string& path, const std::string& relative) {
        if (IsSignatureFile(relative)) return;
        lines.emplace_back(relative, MustSha256Hex(path));
    });
    // The walk's order is unspecified. Sorting makes the text depend only on names and contents,
    // and the parser refuses any other order.
    std::sort(lines.begin(), lines.end());
    std::string manifest(kHeaderLine);
    for (const auto& [relative, digest] : lines)
        manifest += digest + " " + relative + "\n";
    return manifest;
}

void MustSignBundle(const std::string& bundleDir, std::string_view privateKeyPem) {
    const std::string manifest = MustMakeManifest(bundleDir);
    // Signed before anything is written, so a bad key leaves the folder as it was.
    const std::string signature = MustSign(manifest, privateKeyPem);
    zumFile::MustWriteFile(bundleDir + "/" + std::string(kManifestName), manifest);
    zumFile::MustWriteFile(bundleDir + "/" + std::string(kSignatureName), ToHex(signature) + "\n");
}

zumErr::Err VerifyBundle(const std::string& bundleDir, std::string_view publicKeyHex) {
    return zumErr::PanicToError([&] {
        // The same string in memory is verified and then parsed, so a later change to the file on
        // disk cannot slip in between.
        const std::string manifest =
            MustReadSmallFile(bundleDir + "/" + std::string(kManifestName), kMaxManifestBytes);
        std::string signatureText = MustReadSmallFile(bundleDir + "/" + std::string(kSignatureName),
                                                      kMaxSignatureFileBytes);
        // Takes off the one line end the signer adds; any other extra character makes FromHex
        // fail.
        if (signatureText.ends_with('\n')) signatureText.pop_back();
        const std::optional<std::string> signature = FromHex(signatureText);
        if (!signature || !VerifySignature(manifest, *signature, publicKeyHex))
            Fail("the bundle is not signed by this publisher");

        const std::map<std::string, std::string> listed = MustParseManifest(manifest);
        std::set<std::string> seen;
        MustWalkBundle(bundleDir, [&](const std::string& path, const std::string& relative) {
            if (IsSignatureFile(relative)) return;
            const auto entry = listed.find(relative);
            if (entry == listed.end()) Fail("file not in the manifest: " + relative);
            if (MustSha256Hex(path) != entry->second) Fail("file changed: " + relative);
            seen.insert(relative);
        });
        // The walk finds added and changed files; only this loop finds listed files that are gone.
        for (const auto& [relative, digest] : listed)
            if (!seen.contains(relative)) Fail("file missing: " + relative);
    });
}

}  // namespace zumBundleSign
