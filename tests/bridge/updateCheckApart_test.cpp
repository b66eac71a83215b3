// The window's update check in a process of its own: the same answer as the check in the
// caller, one request per check, and nothing of the HTTPS request left in the caller.
#include <gtest/gtest.h>

#include "VelmoraBridge.h"
#include "core/update/TestWorld.h"
#include "support/HttpsTestServer.h"
#include "support/MappedFiles.h"

namespace {

struct Case {
    const char* name;
    std::string answer;
};

TEST(UpdateCheckApart, AnswersAsTheCheckInTheCallerAndLeavesNothingOfItLoaded) {
    const std::string offered =
        R"({"NeedUpdate":true,"LatestVersion":"1.4","ZipDownloadUrl":"https://dl.example/A.zip",)"
        R"("LatestReleaseDate":"2020-05-01","LatestCid":"abc12345","ReleaseNote":"Fixes"})";
    const Case cases[] = {
        {"offered", HttpAnswer(200, "application/json", offered)},
        {"not json", HttpAnswer(200, "text/html", "<html>")},
        {"not found", HttpAnswer(404, "text/plain", "")},
    };
    std::vector<vmBridge::ReleseInfo> apart;
    for (const Case& c : cases) {
        HttpsTestServer server(World().server, SharedListenerFd());
        server.SetRoute("", c.answer);
        apart.push_back(vmBridge::CheckUpdateApart());
        EXPECT_EQ(server.RequestCount(""), 1) << c.name;
    }
    // libcurl's TLS library leaves p11-kit loaded for good in a process that made a request.
    EXPECT_FALSE(IsMapped("libcurl"));
    EXPECT_FALSE(IsMapped("libp11-kit"));
    EXPECT_TRUE(apart[0].NeedUpdate);
    EXPECT_EQ(apart[0].LatestVersion, "1.4");
    for (size_t i = 0; i < std::size(cases); ++i) {
        HttpsTestServer server(World().server, SharedListenerFd());
        server.SetRoute("", cases[i].answer);
        EXPECT_EQ(apart[i], vmBridge::CheckUpdate()) << cases[i].name;
    }
}

}  // namespace
