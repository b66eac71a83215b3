// Entries that do not touch node records: start, website links, install
// command, region check, the application's own update, and the alert handler.
#include "exports/exportCall.h"
#include "exports/velmoraCoreExports.h"
#include "guide/guide.h"
#include "rsp/RecordMarshal.h"
#include "store/store.h"
#include "update/update.h"
#include "vm2Client/vm2Client.h"
#include "zumRspLib/zumRspLib.h"

using velmoraExports::Serve;
using velmoraExports::ServeFlag;
using velmoraExports::ServeText;
using zumRspLib::Reader;
using zumRspLib::Writer;

// Returns once WaitForStart does. This entry has no result block to carry an error, so a failure
// is only reported under the entry's name, and no exception reaches the caller.
void CreatDb(void) {
    try {
        velmoraExports::WaitForStart();
    } catch (const std::exception& e) {
        velmoraExports::ReportEntryFailure("CreatDb", e.what());
    } catch (...) {
        velmoraExports::ReportEntryFailure("CreatDb", "unknown exception");
    }
}

void SetDiskAlertHandler(void (*handler)(const char* message)) {
    store::SetDiskAlertHandler(handler);
}

// As in the entries below, data and size serve both ways: they bring in the argument block and
// take back the result. The name is passed along as text, and the lambda ignores its Reader
// because there are no arguments.
void GetInstallWatchdogShellCommand(uint8_t** data, int64_t* size) {
    ServeText("GetInstallWatchdogShellCommand", data, size,
              [](Reader&) { return guide::GetInstallWatchdogShellCommand(); });
}

// Goes through ServeFlag and not ServeText, because the answer is a flag.
void CheckTimeZoneValid(uint8_t** data, int64_t* size) {
    ServeFlag("CheckTimeZoneValid", data, size,
              [](Reader&) { return guide::CheckTimeZoneValid(); });
}

// Each link entry hands back the address its vm2Client function builds.
#define VELMORA_LINK_ENTRY(name)                                                 \
    void name(uint8_t** data, int64_t* size) {                                   \
        ServeText(#name, data, size, [](Reader&) { return vm2Client::name(); }); \
    }
// The one name becomes the exported function, the text handed to ServeText and the vm2Client
// function called, so it has to be the same in all three places.
VELMORA_LINK_ENTRY(GetEocLink)
VELMORA_LINK_ENTRY(GetHelpLink)
VELMORA_LINK_ENTRY(GetFeedbackLink)
VELMORA_LINK_ENTRY(GetFaceBookLink)
VELMORA_LINK_ENTRY(GetTwitterLink)
VELMORA_LINK_ENTRY(GetRedditLink)
VELMORA_LINK_ENTRY(GetGithubLink)
VELMORA_LINK_ENTRY(GetPrivacyLink)
VELMORA_LINK_ENTRY(GetTermsOfUseLink)
VELMORA_LINK_ENTRY(GetLicenseLink)
VELMORA_LINK_ENTRY(GetServerLicensesWebsiteUrl)
VELMORA_LINK_ENTRY(GetDownloadUrl)
#undef VELMORA_LINK_ENTRY

void CheckUpdate(uint8_t** data, int64_t* size) {
    // Serve takes two steps: the first lambda produces the record, the second writes it into the
    // result.
    Serve(
        "CheckUpdate", data, size, [](Reader&) { return update::CheckUpdate(); },
        [](Writer& w, const rsp::ReleseInfo& info) { rsp::_zumRsp_Marshal_ReleseInfo(w, info); });
}

void UnzipFileToPath(uint8_t** data, int64_t* size) {
    ServeText("UnzipFileToPath", data, size, [](Reader& r) {
        // The reads follow the order of the fields in the block, archive path before destination.
        // They are separate statements because C++ does not fix the order in which function
        // arguments are evaluated.
        std::string zipPath = r.ReadStringUTF8();
        std::string destFolder = r.ReadStringUTF8();
        return update::UnzipFileToPath(zipPath, destFolder);
    });
}

void GetCommidId(uint8_t** data, int64_t* size) {
    ServeText("GetCommidId", data, size, [](Reader&) { return update::GetCommidId(); });
}
