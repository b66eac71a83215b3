/*
 * These tests run the whole update check against the local HTTPS server, from the request line to
 * the decoded result. On success the fields about the running build come from the build and the
 * rest from the JSON. When the transfer or the decoding fails, ErrMsg holds the error text and the
 * other fields stay empty.
 */
#include "update/update.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestWorld.h"
#include "support/HttpsTestServer.h"
#include "support/TestPki.h"
#include "zumDeviceInfo/zumDeviceInfo.h"
#include "zumJsonLib/zumJsonLib.h"

namespace {

using namespace std::chrono_literals;

// Decodes the same body directly and returns the error text, or an empty string if it decodes.
// Tests can then compare messages without fixing the decoder's wording.
std::string DecoderError(const std::string& body) {
    vm2Client::CheckUpdateMacManageResp resp;
    auto err = zumErr::PanicToError([&] { zumJsonLib::MustUnmarshalFromString(body, resp); });
    return err ? err->Text() : "";
}

// The fields about the running build must be empty too, although a successful check fills them.
// ErrMsg is left to the caller.
void ExpectEmptyAnswer(const rsp::ReleseInfo& info) {
    EXPECT_FALSE(info.NeedUpdate);
    for (const std::string* field :
         {&info.ZipDownloadUrl, &info.CurrentVersion, &info.CurrentReleaseDate, &info.CurrentCid,
          &info.LatestVersion, &info.LatestReleaseDate, &info.LatestCid, &info.ReleaseNote})
        EXPECT_EQ(*field, "");
}

TEST(UpdateCheck, RequestAddressIsExactAndConnectionIsNotKept) {
    HttpsTestServer server(World().server, SharedListenerFd());
    server.SetRoute("", HttpAnswer(200, "application/json", "{}"));
    rsp::ReleseInfo info = update::CheckUpdate();
    ASSERT_EQ(info.ErrMsg, "");

    const std::string deviceId = zumDeviceInfo::GetDeviceIdV2();
    // The id differs between machines, so it is fetched and put into the expected line, with only
    // its prefix fixed.
    ASSERT_TRUE(deviceId.starts_with("mac_"));
    const std::string head = server.LastRequestHead();
    // The parameters are in byte order of their names, which puts the lowercase n after all the
    // capitalized ones.
    EXPECT_EQ(head.substr(0, head.find("\r\n")),
              "GET /?Cid=7af897f4&DeviceId=" + deviceId +
                  "&ReleaseDate=2020-03-14&ShowVersion=1.3"
                  "&n=yr8mtzfwee.CheckUpdateMacManageClient HTTP/1.1");
    EXPECT_NE(head.find("\r\nConnection: close"), std::string::npos) << head;
}

TEST(UpdateCheck, JsonAnswerIsDecodedWhateverTheStatus) {
    // The body also claims a current version "9.9" and a cid "x" in another case. Neither may win
    // over the build's own 1.3 and 7af897f4 checked below.
    const std::string body =
        R"({"NeedUpdate":true,"LatestVersion":"1.4","CurrentVersion":"9.9","currentcid":"x",)"
        R"("ZipDownloadUrl":"https://dl.example/App-1.4.zip","LatestReleaseDate":"2020-05-01",)"
        R"("LatestCid":"abc12345","ReleaseNote":"Fixes","Unknown":{"a":[1,2]}})";
    for (int status : {200, 500}) {
        HttpsTestServer server(World().server, SharedListenerFd());
        server.SetRoute("", HttpAnswer(status, "application/json", body));
        rsp::ReleseInfo info = update::CheckUpdate();
        EXPECT_EQ(info.ErrMsg, "") << status;
        EXPECT_TRUE(info.NeedUpdate) << status;
        EXPECT_EQ(info.ZipDownloadUrl, "https://dl.example/App-1.4.zip");
        EXPECT_EQ(info.CurrentVersion, "1.3");
        EXPECT_EQ(info.CurrentReleaseDate, "2020-03-14");
        EXPECT_EQ(info.CurrentCid, "7af897f4");
        EXPECT_EQ(info.LatestVersion, "1.4");
        EXPECT_EQ(info.LatestReleaseDate, "2020-05-01");
        EXPECT_EQ(info.LatestCid, "abc12345");
        EXPECT_EQ(info.ReleaseNote, "Fixes");
    }
}

TEST(UpdateCheck, AnswerThatIsNotAMatchingObjectGivesTheDecoderError) {
    // In turn: no JSON, no content, an array instead of an object, a text where a bool belongs,
    // and an object that is never closed.
    const std::string bodies[] = {
        "<html><body><h1>502 Bad Gateway</h1></body></html>",
        "",
        "[1,2]",
        R"({"NeedUpdate":"yes"})",
        R"({"LatestVersion":"1.4")",
    };
    for (const std::string& body : bodies) {
        HttpsTestServer server(World().server, SharedListenerFd());
        server.SetRoute("", HttpAnswer(502, "text/html", body));
        rsp::ReleseInfo info = update::CheckUpdate();
        const std::string expected = DecoderError(body);
        // If the decoder accepted the body, expected would be empty and the comparison below would
        // no longer test an error.
        ASSERT_NE(expected, "") << body;
        EXPECT_EQ(info.ErrMsg, expected) << body;
        ExpectEmptyAnswer(info);
    }
}

TEST(UpdateCheck, TransportFailureGivesItsTextAndAnEmptyAnswer) {
    HttpsTestServer server(World().server, SharedListenerFd());
    server.StallRoute("");
    // The server accepts the request but never answers, so this short deadline is what ends the
    // check.
    rsp::ReleseInfo info = update::CheckUpdate(300ms);
    EXPECT_TRUE(MentionsTimeOut(info.ErrMsg)) << info.ErrMsg;
    ExpectEmptyAnswer(info);
}

TEST(UpdateCheck, CommitIdIsThisBuilds) {
    // The same value goes out as Cid in the request and comes back as CurrentCid.
    EXPECT_EQ(update::GetCommidId(), "7af897f4");
}

}  // namespace
