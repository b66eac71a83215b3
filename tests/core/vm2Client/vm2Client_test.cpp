/*
 * Compares the web addresses built by vm2Client, the install command guide builds around the
 * download address, and the decoding of an update answer with exact expected values. The links
 * share one domain, taken from an environment variable that a static initializer sets before main
 * runs, and the expected strings are built from a constant with the same text. Except for the
 * fixed links, whole strings are compared, so escaping and parameter order are part of the
 * contract.
 */
#include "vm2Client/vm2Client.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "configModel/configModel.h"
#include "guide/guide.h"
#include "zumJsonLib/zumJsonLib.h"

namespace {

// The build record reads the override once, so it is set before any test runs.
const bool kDomainOverridden = [] {
    // setenv returns 0 on success, so the constant tells whether the override took hold. The last
    // argument 1 replaces a value already present in the environment.
    return ::setenv("VELMORA_TARGET_DOMAIN", "staging.velmora-test.example:8443", 1) == 0;
}();
// Must stay the same text as the value set above, port included.
constexpr const char* kDomain = "staging.velmora-test.example:8443";

TEST(WebsiteLinks, ActionAddressesUseTheOverriddenDomain) {
    // Without the override every address below would carry another domain, so the test stops here.
    ASSERT_TRUE(kDomainOverridden);
    ASSERT_EQ(configModel::GetConfig().TargetDomain, kDomain);
    const std::string base = std::string("https://") + kDomain + "/?n=yr8mtzfwee.";
    struct Case {
        std::string (*link)();
        const char* action;
    } cases[] = {
        {vm2Client::GetHelpLink, "FAQ"},
        {vm2Client::GetPrivacyLink, "PrivacyPolicy"},
        {vm2Client::GetTermsOfUseLink, "TermsOfUse"},
        {vm2Client::GetLicenseLink, "Licenses"},
        {vm2Client::GetServerLicensesWebsiteUrl, "LicensesS"},
        {vm2Client::GetDownloadUrl, "Download"},
        {vm2Client::GetVmVpnServerDownloadUrl, "LatestVpnServerDownloadAction"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.link(), base + c.action) << c.action;
}

TEST(WebsiteLinks, ActionAndPathAreJoinedToTheDomain) {
    // In an action a space becomes %20 and a slash %2F, while in the parameter values of the next
    // test a space becomes a plus sign.
    EXPECT_EQ(vm2Client::_getWebsiteUrl("a b/c"),
              std::string("https://") + kDomain + "/?n=yr8mtzfwee.a%20b%2Fc");
    // The path is appended unescaped and brings its own leading slash.
    EXPECT_EQ(vm2Client::JoinUrlWithTargetDomain("/x/y"),
              std::string("https://") + kDomain + "/x/y");
    EXPECT_EQ(vm2Client::GetEocLink(), std::string("https://") + kDomain);
}

TEST(WebsiteLinks, ParametersComeBeforeTheActionInByteOrder) {
    // "A" is given second but comes out first, as byte 65 sorts before 98 for "b". The value "&="
    // turns into %26%3D and so cannot be read as separators.
    EXPECT_EQ(vm2Client::__getWebsiteUrlWithParam("Act", {{"b", "x y"}, {"A", "&="}}),
              std::string("https://") + kDomain + "/?A=%26%3D&b=x+y&n=yr8mtzfwee.Act");
}

TEST(WebsiteLinks, UpdateCheckAddressIsExact) {
    // A plus sign in the device id has to become %2B, because a bare one stands for a space in a
    // query.
    EXPECT_EQ(
        vm2Client::GetVmMacManageClientVersionUrl("mac_abc+/ def", "2020-03-14", "1.3", "7af897f4"),
        std::string("https://") + kDomain +
            "/?Cid=7af897f4&DeviceId=mac_abc%2B%2F+def&ReleaseDate=2020-03-14"
            "&ShowVersion=1.3&n=yr8mtzfwee.CheckUpdateMacManageClient");
}

TEST(WebsiteLinks, FixedLinksPointToTheirKindOfTarget) {
    EXPECT_TRUE(vm2Client::GetFeedbackLink().starts_with("mailto:"));
    EXPECT_NE(vm2Client::GetFeedbackLink().find('@'), std::string::npos);
    EXPECT_TRUE(vm2Client::GetFaceBookLink().starts_with("https://t.me/"));
    EXPECT_TRUE(vm2Client::GetTwitterLink().starts_with("https://twitter.com/"));
    EXPECT_TRUE(vm2Client::GetRedditLink().starts_with("https://medium.com/"));
    EXPECT_TRUE(vm2Client::GetGithubLink().starts_with("https://github.com/"));
}

TEST(WebsiteLinks, DomainEncodingKeepsOnlyANumericPort) {
    struct Case {
        const char* domain;
        const char* encoded;
    } cases[] = {
        {"velmora.example", "velmora.example"},
        {"127.0.0.1:8443", "127.0.0.1:8443"},
        {"a b.example:80", "a%20b.example:80"},
        {"host:8x", "host%3A8x"},
        {"host:", "host%3A"},
        {"host\":1/\"", "host%22%3A1%2F%22"},
        {"h\"; rm -rf ~:443", "h%22%3B%20rm%20-rf%20%7E:443"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vm2Client::EncodeTargetDomain(c.domain), c.encoded) << c.domain;
}

TEST(InstallCommand, DownloadsAndRunsTheInstaller) {
    // The address is quoted because a shell would otherwise treat its question mark as a pattern.
    // The && chain runs the file only after the download and chmod have succeeded.
    EXPECT_EQ(guide::GetInstallWatchdogShellCommand(),
              std::string("curl -L \"https://") + kDomain +
                  "/?n=yr8mtzfwee.LatestVpnServerDownloadAction\" > /tmp/vmVpnServer && "
                  "chmod +x /tmp/vmVpnServer && /tmp/vmVpnServer installAll");
}

TEST(UpdateAnswer, DecodesMembersWithoutRegardToCaseAndIgnoresOthers) {
    vm2Client::CheckUpdateMacManageResp resp;
    // "needupdate" fills NeedUpdate and "ZIPDOWNLOADURL" fills ZipDownloadUrl, while the nested
    // value of "Other" has to be skipped whole to reach "ReleaseNote".
    zumJsonLib::MustUnmarshalFromString(
        R"({"needupdate":true,"ZIPDOWNLOADURL":"https://x/y.zip","LatestVersion":"1.4",)"
        R"("Other":[1,{"a":2}],"ReleaseNote":"fixes"})",
        resp);
    EXPECT_TRUE(resp.NeedUpdate);
    EXPECT_EQ(resp.ZipDownloadUrl, "https://x/y.zip");
    EXPECT_EQ(resp.LatestVersion, "1.4");
    EXPECT_EQ(resp.ReleaseNote, "fixes");
    // A member absent from the text keeps its empty default.
    EXPECT_EQ(resp.LatestCid, "");
}

}  // namespace
