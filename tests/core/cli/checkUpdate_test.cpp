// "velmora check-update" against a loopback HTTPS website: the exit status
// tells a website that gave no answer (2, worth trying again) from an answer
// that came but was refused (1).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <optional>
#include <string>

#include "cliFixture.h"
#include "support/HttpsTestServer.h"
#include "support/TestPki.h"
#include "zumFile/uniqueFd.h"

namespace {

// A loopback port where nothing listens, so a connection there is refused at once.
int ClosedPort() {
    zumFile::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The port stays 0 from the zero initialisation, so bind lets the kernel pick a free one and
    // getsockname reads it back.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&a), len) != 0 ||
        ::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ADD_FAILURE() << "no free loopback port";
        return 0;
    }
    // The kernel gives the port in network byte order, while Check writes it as a decimal number
    // into the address.
    return ntohs(a.sin_port);
}

class CheckUpdate : public Cli {
  protected:
    // Base and members are built before this body runs, so home_ exists and ca_ already holds the
    // certificate that Check names in VELMORA_CA_FILE.
    CheckUpdate() { WriteCertPem(ca_.cert.get(), home_ / "ca.pem"); }

    CliRun Check(int port) {
        return Velmora({"check-update"}, "",
                       {"VELMORA_TARGET_DOMAIN=127.0.0.1:" + std::to_string(port),
                        "VELMORA_CA_FILE=" + home_ / "ca.pem"});
    }

    // The order of these three members matters: ca_ signs identity_, and website_ is built from
    // identity_.
    KeyAndCert ca_ = MakeTestCa("velmora cli test CA");
    KeyAndCert identity_ = MakeServerCert(ca_, "IP:127.0.0.1");
    HttpsTestServer website_{identity_};
};

TEST_F(CheckUpdate, NoAnswerIsANetworkFailureAndAWrongAnswerARefusal) {
    const CliRun unreachable = Check(ClosedPort());
    EXPECT_EQ(unreachable.status, 2) << unreachable.err;
    EXPECT_TRUE(unreachable.err.starts_with("[HttpsGetOnce] ")) << unreachable.err;

    struct Case {
        const char* what;
        std::string answer;
        int status;
    } cases[] = {
        {"an error page", HttpAnswer(502, "text/html", "<html>Bad gateway</html>"), 1},
        {"up to date", HttpAnswer(200, "application/json", R"({"NeedUpdate":false})"), 0},
    };
    for (const Case& c : cases) {
        website_.SetRoute("/", c.answer);
        const CliRun run = Check(website_.Port());
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
        // Standard error must be empty exactly when the status is 0, so the 502 case also has to
        // print a reason.
        EXPECT_EQ(run.err.empty(), c.status == 0) << c.what << ": " << run.err;
    }
    // The route still holds the last case's answer, NeedUpdate false.
    EXPECT_NE(Check(website_.Port()).out.find("Your version is up to date"), std::string::npos);
}

}  // namespace
