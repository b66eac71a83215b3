/*
 * Builds the website addresses from the configured domain and an action name. Plain pages go
 * through _getWebsiteUrl, which joins scheme, encoded domain and action; the download page and the
 * update check go on through __getWebsiteUrlWithParam, which takes that address and merges
 * parameters into its query. The domain is asked of the configuration on each call, and no state
 * is kept here.
 */
#include <algorithm>

#include "configModel/configModel.h"
#include "vm2Client/vm2Client.h"
#include "zumQueryOnlyUrl/zumQueryOnlyUrl.h"

namespace vm2Client {

namespace {

constexpr std::string_view kActionPrefix = "/?n=yr8mtzfwee.";

std::string EncodedDomain() {
    return EncodeTargetDomain(configModel::GetConfig().TargetDomain);
}

}  // namespace

// The last colon splits off a port only when nothing but digits follows it: "a.example:8443" keeps
// ":8443", while "a.example:" and "a.example:x" go to Urlv whole.
std::string EncodeTargetDomain(std::string_view domain) {
    size_t colon = domain.rfind(':');
    if (colon != std::string_view::npos && colon + 1 < domain.size()) {
        std::string_view port = domain.substr(colon + 1);
        if (std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return zumQueryOnlyUrl::Urlv(domain.substr(0, colon)) + ":" + std::string(port);
    }
    return zumQueryOnlyUrl::Urlv(domain);
}

std::string _getWebsiteUrl(std::string_view action) {
    return "https://" + EncodedDomain() + std::string(kActionPrefix) +
           zumQueryOnlyUrl::Urlv(action);
}

std::string __getWebsiteUrlWithParam(std::string_view action,
                                     const std::map<std::string, std::string>& params) {
    // Cannot fail: the address built above always parses.
    return zumQueryOnlyUrl::MustSetParameterMapToUrl(_getWebsiteUrl(action), params);
}

std::string JoinUrlWithTargetDomain(std::string_view path) {
    return "https://" + EncodedDomain() + std::string(path);
}

std::string GetHelpLink() {
    return _getWebsiteUrl("FAQ");
}
std::string GetPrivacyLink() {
    return _getWebsiteUrl("PrivacyPolicy");
}
std::string GetTermsOfUseLink() {
    return _getWebsiteUrl("TermsOfUse");
}
std::string GetLicenseLink() {
    return _getWebsiteUrl("Licenses");
}
std::string GetServerLicensesWebsiteUrl() {
    return _getWebsiteUrl("LicensesS");
}
std::string GetDownloadUrl() {
    // An empty map adds no parameter, but the address still passes through
    // MustSetParameterMapToUrl like the update check's.
    return __getWebsiteUrlWithParam("Download", {});
}
std::string GetVmVpnServerDownloadUrl() {
    return _getWebsiteUrl("LatestVpnServerDownloadAction");
}

std::string GetVmMacManageClientVersionUrl(const std::string& deviceId,
                                           const std::string& releaseDate,
                                           const std::string& version, const std::string& cid) {
    // In byte order the query reads Cid, DeviceId, ReleaseDate, ShowVersion and then n, whatever
    // order the braces list them in.
    return __getWebsiteUrlWithParam("CheckUpdateMacManageClient", {{"DeviceId", deviceId},
                                                                   {"ReleaseDate", releaseDate},
                                                                   {"ShowVersion", version},
                                                                   {"Cid", cid}});
}

}  // namespace vm2Client
