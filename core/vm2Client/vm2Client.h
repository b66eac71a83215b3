// Addresses on the product website and the answer of its update-check service.
// Every address is built from the build record, so the window layer holds none
// of its own.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "BridgeRecords.h"
#include "zumJsonLib/zumJsonLib.h"

namespace vm2Client {

// The domain as it goes into an address: percent-encoded, except that a
// trailing ":<digits>" (a port, allowed for staging and tests) is kept as is.
std::string EncodeTargetDomain(std::string_view domain);

// "https://<domain>/?n=yr8mtzfwee.<action>"
std::string _getWebsiteUrl(std::string_view action);
// The action address with params merged into its query (keys in byte order,
// form-encoded); upper-case names sort before the action's "n".
std::string __getWebsiteUrlWithParam(std::string_view action,
                                     const std::map<std::string, std::string>& params);
// "https://<domain>" + path
std::string JoinUrlWithTargetDomain(std::string_view path);

std::string GetHelpLink();
std::string GetPrivacyLink();
std::string GetTermsOfUseLink();
std::string GetLicenseLink();
std::string GetServerLicensesWebsiteUrl();
std::string GetDownloadUrl();
// The newest server installer program, fetched by the install command.
std::string GetVmVpnServerDownloadUrl();

// The website's front page, domain not encoded.
std::string GetEocLink();
std::string GetFeedbackLink();
std::string GetFaceBookLink();  // Telegram channel
std::string GetTwitterLink();
std::string GetRedditLink();  // publication on Medium
std::string GetGithubLink();

// The update-check address for this installation and build.
std::string GetVmMacManageClientVersionUrl(const std::string& deviceId,
                                           const std::string& releaseDate,
                                           const std::string& version, const std::string& cid);

// The update-check answer: ReleseInfo's fields but the error text; every
// member is optional.
VELMORA_RECORD(CheckUpdateMacManageResp, VELMORA_UPDATE_ANSWER_FIELDS)

constexpr auto JsonFields(zumJsonLib::RecordTag<CheckUpdateMacManageResp>) {
    return RecordFields(rsp::RecordTag<CheckUpdateMacManageResp>{});
}

}  // namespace vm2Client
