// libvelmora_core.so loaded at run time, as a caller in another language
// would: only the table is visible, and the entries work through dlsym.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "support/TempDir.h"

namespace {

using BlockEntry = void (*)(uint8_t**, int64_t*);

const std::set<std::string> kTable = {
    "CreatDb",
    "AddServer",
    "RenameNode",
    "SelectNode",
    "GetSelectedNode",
    "DeleteNodeByKeyAndAutoSelect",
    "GetNodeList",
    "RefreshVpnServer_NotAllowInMainThread",
    "GetVmServerConnectKey",
    "ChangePermission",
    "UninstallVpnServerAndSelf",
    "GetInstallWatchdogShellCommand",
    "ResetVpnServerConnectKey",
    "ServerNeedAutoUpdate",
    "ServerChangeAutoUpdate",
    "NeedUpdateForVersion",
    "DontUpdateForVerion",
    "CheckTimeZoneValid",
    "GetEocLink",
    "GetHelpLink",
    "GetFeedbackLink",
    "GetFaceBookLink",
    "GetTwitterLink",
    "GetRedditLink",
    "GetGithubLink",
    "GetPrivacyLink",
    "GetTermsOfUseLink",
    "GetLicenseLink",
    "GetServerLicensesWebsiteUrl",
    "GetDownloadUrl",
    "CheckUpdate",
    "UnzipFileToPath",
    "GetCommidId",
    "SetDiskAlertHandler",
};

// Operations added beside the table, one line each.
// clang-format off
const std::set<std::string> kAdditions = {
    "GetNodeStoreVersion",
    "SshInstallBegin",
    "SshInstallRun",
    "SshInstallPoll",
    "SshInstallCancel",
    "ExportNodes",
    "ImportNodes",
    // Health checks.
    "StartHealthRound",
    "HealthRoundRunning",
    "WaitHealthRound",
    "StopHealthRound",
    "GetNodeHealthList",
    "GetHealthCheckMinutes",
    "SetHealthCheckMinutes",
};
// clang-format on

std::set<std::string> TableAndAdditions() {
    // Works on a copy, so kTable keeps its contents; a name listed in both sets would appear once,
    // which the exact comparison with nm relies on.
    std::set<std::string> all = kTable;
    all.insert(kAdditions.begin(), kAdditions.end());
    return all;
}

// unique_ptr cannot delete a void pointer by itself. It calls this only for a handle that is not
// null, so a failed dlopen is never closed.
struct DlClose {
    void operator()(void* handle) const { dlclose(handle); }
};

class LoadedCore : public ::testing::Test {
  protected:
    // The folders are set before dlopen, so even code that runs while the library loads sees the
    // temp folder. home_ is new for each test, but NODELETE keeps the library's static state for
    // later tests in the same process.
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", home_.path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        // NODELETE: the core keeps its store open for the life of the process,
        // so the library must stay mapped after the handle is closed.
        lib_.reset(dlopen(VELMORA_CORE_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
        ASSERT_TRUE(lib_) << dlerror();
    }
    // Gives null for a name that is not exported, and the tests call the result unchecked. The
    // name must belong to an entry that takes a block; CreatDb does not and is cast on its own.
    BlockEntry Entry(const char* name) {
        return reinterpret_cast<BlockEntry>(dlsym(lib_.get(), name));
    }

    // Declared before lib_, so it is destroyed after the handle has been closed.
    TempDir home_;
    std::unique_ptr<void, DlClose> lib_;
};

// Little-endian 8-byte length, then the bytes, then zeros up to a multiple of 8.
void PutText(std::string& block, const std::string& text) {
    for (int i = 0; i < 8; ++i)
        block.push_back(static_cast<char>((text.size() >> (8 * i)) & 0xFF));
    block += text;
    // Rounds the whole block up, so the next text starts on a multiple of 8. "ab" makes 8 + 2 = 10
    // bytes, padded to 16; "xyz" after it makes 27, padded to 32.
    block.resize((block.size() + 7) / 8 * 8, '\0');
}

// Leaves pos right after the text's bytes, not after any padding: a two-byte text read from 0
// leaves it at 10. It is given no block size, so the block must hold a complete text at pos.
std::string GetText(const uint8_t* at, size_t& pos) {
    uint64_t n = 0;
    for (int i = 7; i >= 0; --i)
        n = (n << 8) | at[pos + i];
    std::string text(reinterpret_cast<const char*>(at + pos + 8), n);
    pos += 8 + n;
    return text;
}

TEST_F(LoadedCore, EveryTableEntryIsFoundAndNothingElse) {
    for (const std::string& name : TableAndAdditions())
        EXPECT_NE(dlsym(lib_.get(), name.c_str()), nullptr) << name;
    // Mangled names of C++ functions inside the core. dlsym also searches the libraries the core
    // depends on, so null means that none of those offers the name either.
    for (const char* hidden :
         {"_ZN5store12InitServerDbEv", "_ZN7nodeOps11GetNodeListEv",
          "_ZN9zumRspLib6Writer15WriteStringUTF8ESt17basic_string_viewIcSt11char_traitsIcEE"}) {
        EXPECT_EQ(dlsym(lib_.get(), hidden), nullptr) << hidden;
    }
}

TEST_F(LoadedCore, DynamicSymbolTableHoldsExactlyTheTable) {
    // The command is joined from adjacent literals, so VELMORA_CORE_LIBRARY has to be a string
    // literal.
    std::unique_ptr<FILE, int (*)(FILE*)> nm(
        popen("nm -D --defined-only " VELMORA_CORE_LIBRARY " 2>/dev/null", "r"), pclose);
    ASSERT_TRUE(nm);
    std::set<std::string> exported;
    char line[4096];
    while (std::fgets(line, sizeof line, nm.get())) {
        std::string text(line);
        text.erase(text.find_last_not_of("\r\n") + 1);
        // The name is what follows the last space, as in "0000000000001139 T CreatDb". Without a
        // space rfind gives npos, npos + 1 is 0, and the whole line is kept.
        exported.insert(text.substr(text.rfind(' ') + 1));
    }
    // popen only starts a shell, so it succeeds even without nm; the empty output is what tells.
    if (exported.empty()) GTEST_SKIP() << "nm is not installed";
    EXPECT_EQ(exported, TableAndAdditions());
}

TEST_F(LoadedCore, EntriesWorkThroughHandMadeBlocks) {
    reinterpret_cast<void (*)()>(dlsym(lib_.get(), "CreatDb"))();

    // An operation without arguments may be called with no block; the entry allocates one, and the
    // caller frees it.
    uint8_t* data = nullptr;
    int64_t size = 0;
    Entry("GetNodeList")(&data, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 128);  // 64 doubled until the 8-byte count has 64 bytes of room
    EXPECT_EQ(std::memcmp(data, "\0\0\0\0\0\0\0\0", 8), 0);
    std::free(data);

    // RenameNode("ab", "xyz"): an unknown node, answered with a message.
    std::string args;
    PutText(args, "ab");
    PutText(args, "xyz");
    size = static_cast<int64_t>(args.size());
    // The block comes from malloc because the entry may hand back another one in its place, and
    // the caller releases whichever it gets with free.
    data = static_cast<uint8_t*>(std::malloc(args.size()));
    std::memcpy(data, args.data(), args.size());
    Entry("RenameNode")(&data, &size);
    size_t pos = 0;
    EXPECT_NE(GetText(data, pos), "");
    std::free(data);

    // The old block is freed, so the pointer is cleared before the next entry sees it.
    data = nullptr;
    size = 0;
    Entry("GetDownloadUrl")(&data, &size);
    pos = 0;
    EXPECT_TRUE(GetText(data, pos).ends_with("?n=yr8mtzfwee.Download"));
    std::free(data);
}

}  // namespace
