/*
 * Asks the website about a newer version and hands the decoded answer on as a bridge record.
 * CheckMacManageClientUpdate builds the URL from this build's data, fetches it with HttpsGetOnce
 * and decodes the JSON; CheckUpdate turns its error into plain text.
 */
#include "update/update.h"

#include "configModel/configModel.h"
#include "update/httpsGetOnce.h"
#include "zumDeviceInfo/zumDeviceInfo.h"
#include "zumJsonLib/zumJsonLib.h"

namespace update {

std::pair<vm2Client::CheckUpdateMacManageResp, zumErr::Err> CheckMacManageClientUpdate(
    std::chrono::milliseconds timeout) {
    const configModel::Config& config = configModel::GetConfig();
    const std::string showVersion = configModel::GetVersion1("MacManageClient");
    const std::string url = vm2Client::GetVmMacManageClientVersionUrl(
        zumDeviceInfo::GetDeviceIdV2(), config.ReleaseDateMysql, showVersion,
        config.CurrentGitCommitId);

    std::string body;
    if (zumErr::Err err = HttpsGetOnce(url, timeout, body)) return {{}, err};
    vm2Client::CheckUpdateMacManageResp resp;
    // A body that is not JSON, such as an HTML error page, becomes an error here.
    zumErr::Err err =
        zumErr::PanicToError([&] { zumJsonLib::MustUnmarshalFromString(body, resp); });
    if (err) return {{}, err};
    // Set after decoding, so the answer cannot override what this build says of itself.
    resp.CurrentVersion = showVersion;
    resp.CurrentReleaseDate = config.ReleaseDateMysql;
    resp.CurrentCid = config.CurrentGitCommitId;
    return {resp, std::nullopt};
}

rsp::ReleseInfo CheckUpdate(std::chrono::milliseconds timeout) {
    auto [resp, err] = CheckMacManageClientUpdate(timeout);
    rsp::ReleseInfo info;
    if (err) {
        info.ErrMsg = err->Text();
        return info;
    }
// Each field in the list must exist under the same name in both records.
#define VELMORA_COPY_ANSWER_FIELD(type, name) info.name = std::move(resp.name);
    VELMORA_UPDATE_ANSWER_FIELDS(VELMORA_COPY_ANSWER_FIELD)
#undef VELMORA_COPY_ANSWER_FIELD
    return info;
}

std::string GetCommidId() {
    return configModel::GetConfig().CurrentGitCommitId;
}

}  // namespace update
