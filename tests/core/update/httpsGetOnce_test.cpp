/*
 * These tests run single HTTPS requests against a local server that uses the shared listener and
 * certificates from World(). They cover the answers that are accepted, the size and time limits,
 * certificate checks, refused plain HTTP and the unloading of libcurl. A returned error that tests
 * false means success, and body is expected to be empty after the failures that check it. Each
 * server lives only for its own block, so the next one can take over the listener.
 */
#include "update/httpsGetOnce.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "TestWorld.h"
#include "support/HttpsTestServer.h"
#include "support/MappedFiles.h"

namespace {

using namespace std::chrono_literals;

// The path must bring its own leading slash, as the domain ends with the port.
std::string Url(const std::string& path) {
    return "https://" + World().domain + path;
}

TEST(HttpsGetOnce, GivesTheBodyWhateverTheStatus) {
    for (int status : {200, 404, 500}) {
        HttpsTestServer server(World().server, SharedListenerFd());
        server.SetRoute("", HttpAnswer(status, "text/plain", "body of answer"));
        std::string body;
        // An HTTP error status is no transport error: 404 and 500 succeed just as 200 does and
        // still deliver their body.
        EXPECT_FALSE(update::HttpsGetOnce(Url("/p?a=1"), 10s, body)) << status;
        EXPECT_EQ(body, "body of answer");
        const std::string head = server.LastRequestHead();
        EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET /p?a=1 HTTP/1.1");
        EXPECT_NE(head.find("\r\nConnection: close"), std::string::npos) << head;
    }
}

TEST(HttpsGetOnce, ServerThatNeverAnswersRunsIntoTheDeadline) {
    HttpsTestServer server(World().server, SharedListenerFd());
    server.StallRoute("");
    // Starts filled to show that a failed request clears the caller's string rather than leaving
    // old text in it.
    std::string body = "left over";
    zumErr::Err err = update::HttpsGetOnce(Url("/"), 300ms, body);
    ASSERT_TRUE(err);
    EXPECT_TRUE(MentionsTimeOut(err->Text())) << err->Text();
    EXPECT_EQ(body, "");
}

TEST(HttpsGetOnce, OversizedAnswerIsRefused) {
    HttpsTestServer server(World().server, SharedListenerFd());
    server.SetRoute("",
                    HttpAnswer(200, "text/plain", std::string(update::kMaxAnswerBytes + 1, 'a')));
    std::string body;
    zumErr::Err err = update::HttpsGetOnce(Url("/"), 10s, body);
    ASSERT_TRUE(err);
    EXPECT_NE(err->Text().find("longer than"), std::string::npos) << err->Text();
    EXPECT_EQ(body, "");
}

TEST(HttpsGetOnce, AnswerOfExactlyTheLimitIsTaken) {
    HttpsTestServer server(World().server, SharedListenerFd());
    server.SetRoute("", HttpAnswer(200, "text/plain", std::string(update::kMaxAnswerBytes, 'a')));
    std::string body;
    EXPECT_FALSE(update::HttpsGetOnce(Url("/"), 10s, body));
    EXPECT_EQ(body.size(), update::kMaxAnswerBytes);
}

TEST(HttpsGetOnce, CertificateThatDoesNotCheckOutIsAnError) {
    // Because the CA names are equal, only the signature check can tell this chain from the
    // trusted one.
    KeyAndCert rogueCa = MakeTestCa("velmora test CA");  // same name, other key
    KeyAndCert rogueServer = MakeServerCert(rogueCa, "IP:127.0.0.1");
    // Signed by the trusted CA, so only the comparison with the requested host can reject it.
    KeyAndCert otherHost = MakeServerCert(World().ca, "DNS:other.example");
    struct Case {
        const char* what;
        const KeyAndCert* identity;
        bool trustTestCa;
    } cases[] = {
        {"signed by an unknown CA", &rogueServer, true},
        {"issued for another host", &otherHost, true},
        {"test CA not trusted", &World().server, false},
    };
    for (const auto& c : cases) {
        // With the variable unset, the valid server certificate has no known issuer. It is set
        // again after each case so that later tests trust the test CA.
        if (!c.trustTestCa) ::unsetenv("VELMORA_CA_FILE");
        {
            HttpsTestServer server(*c.identity, SharedListenerFd());
            server.SetRoute("", HttpAnswer(200, "text/plain", "secret"));
            std::string body;
            zumErr::Err err = update::HttpsGetOnce(Url("/"), 10s, body);
            EXPECT_TRUE(err) << c.what;
            EXPECT_EQ(body, "") << c.what;
            // An empty head means the client gave up before any request was read, so the address
            // never reached a server it had not verified.
            EXPECT_EQ(server.LastRequestHead(), "") << c.what;
        }
        ::setenv("VELMORA_CA_FILE", World().caFile.c_str(), 1);
    }
}

// A CA file that cannot be read fails the request, even though a server with a good certificate is
// ready to answer.
TEST(HttpsGetOnce, UnreadableExtraCaFileIsAnError) {
    HttpsTestServer server(World().server, SharedListenerFd());
    server.SetRoute("", HttpAnswer(200, "text/plain", "x"));
    ::setenv("VELMORA_CA_FILE", (World().home / "missing.pem").c_str(), 1);
    std::string body;
    zumErr::Err err = update::HttpsGetOnce(Url("/"), 10s, body);
    ::setenv("VELMORA_CA_FILE", World().caFile.c_str(), 1);
    EXPECT_TRUE(err);
}

TEST(HttpsGetOnce, PlainHttpAndRedirectsToItAreRefused) {
    std::string body;
    EXPECT_TRUE(update::HttpsGetOnce("http://" + World().domain + "/", 10s, body));
    HttpsTestServer server(World().server, SharedListenerFd());
    // Written by hand because HttpAnswer has no way to add the Location header.
    server.SetRoute("", "HTTP/1.1 302 Found\r\nLocation: http://" + World().domain +
                            "/plain\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(update::HttpsGetOnce(Url("/"), 10s, body));
    EXPECT_NE(server.LastRequestHead(), "");  // refused at the redirect, not before
}

// libcurl and what it brings stay resident only while a request holds them.
TEST(HttpsGetOnce, LibcurlIsClosedWhenNoRequestHoldsIt) {
    // The checks below rely on a closed library leaving the process's mappings, which not every
    // build does.
    if (!ClosedLibrariesUnload()) GTEST_SKIP() << "this build keeps every library loaded";
    HttpsTestServer server(World().server, SharedListenerFd());
    server.SetRoute("/quick", HttpAnswer(200, "text/plain", "quick"));
    server.StallRoute("/stall");
    std::string body;
    ASSERT_FALSE(update::HttpsGetOnce(Url("/quick"), 10s, body));
    EXPECT_FALSE(IsMapped("/libcurl."));
    EXPECT_FALSE(IsMapped("/libgnutls."));

    // A request that is still running keeps it open.
    std::thread stalled([] {
        std::string ignored;
        // The 1500 ms deadline ends this request by itself, since the server never answers it.
        // That is what lets the join below return.
        update::HttpsGetOnce(Url("/stall"), 1500ms, ignored);
    });
    // Waits up to 500 times 10 ms, or 5 s, for the server to see the request, so that the mapping
    // is checked while the request is running.
    for (int i = 0; i < 500 && server.RequestCount("/stall") == 0; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(server.RequestCount("/stall"), 1);
    EXPECT_TRUE(IsMapped("/libcurl."));
    stalled.join();
    // The stalled request was the last holder, so the library must be gone once its thread has
    // ended.
    EXPECT_FALSE(IsMapped("/libcurl."));

    // Opened again for the next request.
    body.clear();
    EXPECT_FALSE(update::HttpsGetOnce(Url("/quick"), 10s, body));
    EXPECT_EQ(body, "quick");
}

}  // namespace
