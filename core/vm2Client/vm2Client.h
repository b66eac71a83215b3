// Addresses on the product website and the answer of its update-check service.
// Every address is built from the build record, so the window layer holds none
// of its own.
#pragma once

#include <map>
#include <string>
#include <string_view>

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

// The update-check answer; every member is optional.
struct CheckUpdateMacManageResp {
    bool NeedUpdate = false;
    std::string ZipDownloadUrl;
    std::string CurrentVersion;
    std::string CurrentReleaseDate;
    std::string CurrentCid;
    std::string LatestVersion;
    std::string LatestReleaseDate;
    std::string LatestCid;
    std::string ReleaseNote;
};

constexpr auto JsonFields(zumJsonLib::RecordTag<CheckUpdateMacManageResp>) {
    using R = CheckUpdateMacManageResp;
    using zumJsonLib::Field;
    return std::tuple{Field{"NeedUpdate", &R::NeedUpdate},
                      Field{"ZipDownloadUrl", &R::ZipDownloadUrl},
                      Field{"CurrentVersion", &R::CurrentVersion},
                      Field{"CurrentReleaseDate", &R::CurrentReleaseDate},
                      Field{"CurrentCid", &R::CurrentCid},
                      Field{"LatestVersion", &R::LatestVersion},
                      Field{"LatestReleaseDate", &R::LatestReleaseDate},
                      Field{"LatestCid", &R::LatestCid},
                      Field{"ReleaseNote", &R::ReleaseNote}};
}

}  // namespace vm2Client
