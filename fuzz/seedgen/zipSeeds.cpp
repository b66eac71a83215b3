/*
 * Builds the zip archives a fuzzer starts from and hands their bytes to a SeedWriter in the group
 * "zip". One seed comes from the real signing and packing code, run in a temporary folder that is
 * gone once the archive has been read back. The others are put together with ZipBuilder, and three
 * of them have a header field overwritten after Finish, so that the headers contradict the data.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ZipBuilder.h"
#include "bundleArchive.h"
#include "seeds.h"
#include "zumBundleSign/zumBundleSign.h"
#include "zumFile/zumFile.h"

namespace fuzzSeeds {
namespace {

namespace fs = std::filesystem;

// A folder of its own under the temp folder, removed with everything in it.
class ScratchDir {
  public:
    // mkdtemp replaces the six X's in place, so tmpl holds the real name only after the call. If
    // it fails, the throw leaves no object and the destructor does not run.
    ScratchDir() {
        std::string tmpl = (fs::temp_directory_path() / "velmora-fuzz-seeds-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw zumErr::Error("[ScratchDir] mkdtemp failed");
        path_ = tmpl;
    }
    ~ScratchDir() {
        // The error_code overload reports a failed removal without throwing; an exception leaving
        // a destructor would end the program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // A copy would remove the folder while the other object still uses it.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// The update archive as the release signer makes it: a small bundle, signed
// with a fresh key, packed below the bundle's top folder.
std::string SignedUpdateArchive() {
    ScratchDir scratch;
    const std::string bundle = scratch / "bundle";
    zumFile::MustWriteFileWithMkdir(bundle + "/Contents/Info.plist",
                                    "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>"
                                    "<key>CFBundleShortVersionString</key><string>1.4</string>"
                                    "</dict></plist>\n");
    zumFile::MustWriteFileWithMkdir(bundle + "/Contents/MacOS/Velmora Node Manager",
                                    "#!/bin/sh\nexit 0\n");
    zumFile::MustWriteFileWithMkdir(bundle + "/Contents/Resources/en.lproj/Main.strings",
                                    "\"Done\" = \"Done\";\n");
    // Signing has to follow the last write into the bundle and come before the packing, so that
    // the archive carries the signature of exactly these files.
    zumBundleSign::MustSignBundle(bundle, zumBundleSign::MustGenerateKeyPair().privateKeyPem);
    // Beside the bundle folder, not in it, so the archive cannot pack itself.
    const std::string zipPath = scratch / "update.zip";
    signBundle::MustZipBundle(bundle, signBundle::kBundleName, zipPath);
    // The bytes are read before scratch is destroyed, which deletes the archive.
    return zumFile::MustReadFile(zipPath);
}

std::string Repeat(char c, size_t n) {
    return std::string(n, c);
}

}  // namespace

void WriteZipSeeds(SeedWriter& out) {
    out.Put("zip", "signedUpdate.zip", SignedUpdateArchive());

    // The binary entry is given its length, 3, because its first byte is a NUL and a plain literal
    // would end there. The \xff in its name is not valid UTF-8.
    out.Put("zip", "kinds.zip",
            ZipBuilder()
                .Add("stored.txt", "plain bytes", ZIP_CM_STORE)
                .Add("dir/deflated.txt", Repeat('d', 300), ZIP_CM_DEFLATE)
                .Add("empty", "", ZIP_CM_STORE)
                .Add(std::string("bin\xff.dat"), std::string("\0\1\2", 3))
                .Finish());
    // The mode's type bits make these entries special: the link's content is its target, and
    // dir-without-slash is a folder by its mode alone.
    out.Put("zip", "specialEntries.zip",
            ZipBuilder()
                .Add("keep.txt", "kept")
                .AddDir("folder/")
                .Add("link", "/etc/passwd", ZIP_CM_STORE, S_IFLNK | 0777)
                .Add("fifo", "", ZIP_CM_STORE, S_IFIFO | 0644)
                .Add("dir-without-slash", "", ZIP_CM_STORE, S_IFDIR | 0755)
                .Add("exec.sh", "#!/bin/sh", ZIP_CM_STORE, S_IFREG | 0755)
                .Finish());
    // The first name contains ".." yet resolves to b/c.txt inside the target folder; the other two
    // point outside it.
    out.Put("zip", "leavingNames.zip",
            ZipBuilder().Add("a/../b/c.txt", "c").Add("../evil", "e").Add("/abs", "a").Finish());

    // Self-consistent headers that lie: only the reader's own checks catch them.
    std::string badCrc = ZipBuilder().Add("a", Repeat('a', 100)).Finish();
    PatchAllHeaders(badCrc, &ZipHeaderFields::crc, 0x12345678, 4);
    out.Put("zip", "badCrc.zip", badCrc);
    std::string bzip2 = ZipBuilder().Add("a", Repeat('a', 100)).Finish();
    PatchAllHeaders(bzip2, &ZipHeaderFields::method, 12, 2);
    out.Put("zip", "bzip2Method.zip", bzip2);
    std::string huge = ZipBuilder().Add("a", "x").Add("b", "y").Finish();
    // 600u << 20 is 629145600 bytes, which still fits the four-byte field, while each entry really
    // holds one byte.
    PatchAllHeaders(huge, &ZipHeaderFields::uncompressedSize, 600u << 20, 4);
    out.Put("zip", "declaresTooMuch.zip", huge);
}

}  // namespace fuzzSeeds
