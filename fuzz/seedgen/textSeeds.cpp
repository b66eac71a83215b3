/*
 * Makes text seeds for two targets that take their whole input as text, so no control byte goes in
 * front as it does for rspReader. Key texts and web addresses go to queryOnlyUrl, marshalled
 * records to jsonReader. The jsonReader folder also receives the watchdog answers, so both
 * families must share one SeedWriter: a second one would clear the first one's files there.
 */
#include <chrono>
#include <string>

#include "seeds.h"
#include "store/nodeModel.h"
#include "store/timeText.h"
#include "vm2Client/vm2Client.h"
#include "watchdogSimCore.h"
#include "zumJsonLib/zumJsonLib.h"
#include "zumRand/zumRand.h"

namespace fuzzSeeds {
namespace {

// Documentation addresses (RFC 5737, RFC 3849): what a rented server's key looks like.
constexpr const char* kServerIpV4 = "203.0.113.7";
constexpr const char* kServerIpV6 = "2001:db8::7";

void ServerKeys(SeedWriter& out) {
    // Kept in a variable so that the pasted and extraPairs seeds differ from this one only in what
    // is put around it.
    const std::string v4 = watchdogSim::ServerKeyText(kServerIpV4, watchdogSim::NewPskString());
    out.Put("queryOnlyUrl", "serverKey-v4", v4);
    out.Put("queryOnlyUrl", "serverKey-v6",
            watchdogSim::ServerKeyText(kServerIpV6, watchdogSim::NewPskString()));
    out.Put("queryOnlyUrl", "serverKey-v4mapped",
            watchdogSim::ServerKeyText("::ffff:198.51.100.2", watchdogSim::NewPskString()));
    // As pasted from a terminal: surrounding blanks and the line break.
    out.Put("queryOnlyUrl", "serverKey-pasted", "  " + v4 + "\r\n");
    // The key text already has an ip pair (WriteWatchdogSeeds looks it up), so this adds a second
    // value under the same name.
    out.Put("queryOnlyUrl", "serverKey-extraPairs", v4 + "&v=2&ip=10.0.0.1");
    // This key holds a blank, +, =, % and &, which have to be escaped to remain one value of the
    // query.
    out.Put("queryOnlyUrl", "serverKey-escapedKey",
            watchdogSim::ServerKeyText(kServerIpV4, "a b/c+d=e~f%g&h"));
}

void WebsiteAddresses(SeedWriter& out) {
    out.Put("queryOnlyUrl", "web-action", vm2Client::_getWebsiteUrl("FAQ"));
    // The target sets Cid on its input too, so passing one here aims at the case of a parameter
    // that is already there.
    out.Put("queryOnlyUrl", "web-actionWithParams",
            vm2Client::__getWebsiteUrlWithParam("Feedback", {{"Cid", "7af897f4"}, {"b", "x y&z"}}));
    out.Put("queryOnlyUrl", "web-updateCheck",
            vm2Client::GetVmMacManageClientVersionUrl("mac_0a1b2c3d4e5f", "2020-03-14", "1.3",
                                                      "7af897f4"));
    out.Put("queryOnlyUrl", "web-serverDownload", vm2Client::GetVmVpnServerDownloadUrl());
    out.Put("queryOnlyUrl", "web-path", vm2Client::GetPrivacyLink());
    out.Put("queryOnlyUrl", "web-front", vm2Client::GetEocLink());
}

store::NodeModel StoredNode(std::string name) {
    store::NodeModel node;
    node.ManagerKey = watchdogSim::ServerKeyText(kServerIpV4, watchdogSim::NewPskString());
    node.NodeKey = zumRand::MustCryptoRandToReadableAlphaNum(32);
    node.NodeName = std::move(name);
    node.NodeIp = kServerIpV4;
    node.Public = true;
    node.Active = true;
    // 2020-03-14 18:05 and 2020-05-02 09:30 in UTC+8: fixed, so the seeds do not change with the
    // day.
    node.CreateTime = store::FormatTimeText(std::chrono::system_clock::from_time_t(1584180300));
    // 1588383000 is 18384 whole days and 5400 seconds, so 01:30 UTC and 09:30 in UTC+8, seven
    // weeks after CreateTime.
    node.UpdateTime = store::FormatTimeText(std::chrono::system_clock::from_time_t(1588383000));
    node.IsSelected = true;
    return node;
}

void JsonRecords(SeedWriter& out) {
    out.Put("jsonReader", "node", zumJsonLib::MustMarshalToString(StoredNode("Tokyo node")));
    // Quotes and the tab need escapes in JSON, and the last character lies above U+FFFF, so it
    // takes four bytes in UTF-8.
    out.Put("jsonReader", "nodeNonAscii",
            zumJsonLib::MustMarshalToString(StoredNode("東京 \"main\" node\t✓ 😀")));

    vm2Client::CheckUpdateMacManageResp update;
    update.NeedUpdate = true;
    update.ZipDownloadUrl = vm2Client::JoinUrlWithTargetDomain("/download/VelmoraNodeManager.zip");
    update.CurrentVersion = "1.3";
    update.CurrentReleaseDate = "2020-03-14";
    update.CurrentCid = "7af897f4";
    update.LatestVersion = "1.4";
    update.LatestReleaseDate = "2020-05-02";
    update.LatestCid = "c81d0e2a";
    update.ReleaseNote = "- Faster node list\n- Fixes a crash when a key has \"quotes\"\n";
    out.Put("jsonReader", "updateAnswer", zumJsonLib::MustMarshalToString(update));
    // A default-constructed answer, as the counterpart to the filled one above.
    out.Put("jsonReader", "updateAnswerNone",
            zumJsonLib::MustMarshalToString(vm2Client::CheckUpdateMacManageResp{}));
}

}  // namespace

void WriteTextSeeds(SeedWriter& out) {
    ServerKeys(out);
    WebsiteAddresses(out);
    JsonRecords(out);
}

}  // namespace fuzzSeeds
