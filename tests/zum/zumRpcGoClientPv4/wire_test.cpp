// The pieces under the client: envelope, length-prefixed read, answer
// decoding, addresses, error texts and the IPv6-only fallback dialer.
#include <gtest/gtest.h>

#include <netdb.h>

#include <cerrno>
#include <cstring>

#include "testServer.h"
#include "zumRpcGoClientPv4/lengthPrefixed.h"
#include "zumRpcGoClientPv4/socketConn.h"
#include "zumRpcGoClientPv4/tryCompress.h"
#include "zumRpcGoClientPv4/zumRpcGoClientPv4.h"

using namespace zumRpcGoClientPv4;
using namespace testsupport;

namespace {

// Hands out the given bytes a few at a time, then the end of the stream.
class ScriptedConn : public Conn {
  public:
    // chunk caps what one Read returns, so a small value forces the reader under test to join many
    // short reads. It must be above 0 for the script to advance.
    ScriptedConn(std::string bytes, size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
    IoResult Read(std::span<char> buf) override {
        if (pos_ == bytes_.size()) return {0, zumCryptoEncryptV3::EofError()};
        // The smallest of the caller's room, the chunk and the bytes left. With chunk 4 and 13
        // bytes, a reader with enough room gets 4, 4, 4, 1 and then the end of the stream.
        size_t n = std::min({buf.size(), chunk_, bytes_.size() - pos_});
        std::copy_n(bytes_.data() + pos_, n, buf.data());
        pos_ += n;
        return {n, std::nullopt};
    }
    IoResult Write(std::string_view) override { return {0, zumErr::Error("read only")}; }
    zumErr::Err Close() override { return std::nullopt; }

  private:
    std::string bytes_;
    size_t chunk_;
    size_t pos_ = 0;
};

// Gives a missing error a visible text, so success and failure fit in one table column.
std::string ErrText(const zumErr::Err& err) {
    return err ? err->Text() : "<none>";
}

}  // namespace

TEST(LengthPrefixedRead, ReadsWhatTheLengthSays) {
    std::string big(70000, 'b');
    // The expected text depends on where the stream stops: before the first length byte, or
    // between the length and the body, it is "EOF"; inside either of them it is an unexpected EOF.
    // A short body and a long one differ in the text in front. The literal "\x05\x00" ends at its
    // NUL when it becomes a std::string, so that stream is the single byte 05.
    struct Case {
        std::string stream;
        size_t chunk;
        std::string err;
        std::string out;
    } cases[] = {
        {LengthPrefix(0), 4, "<none>", ""},
        {LengthPrefix(5) + "hello+extra", 1, "<none>", "hello"},
        {LengthPrefix(70000) + big, 999, "<none>", big},
        {"", 4, "EOF", ""},
        {"\x05\x00", 4, "unexpected EOF", ""},
        {LengthPrefix(10), 4, "EOF", ""},
        {LengthPrefix(10) + "12345", 4, "a4e7ju2ase unexpected EOF", ""},
        {LengthPrefix(70000) + std::string(40000, 'x'), 4096, "unexpected EOF", ""},
    };
    for (const Case& c : cases) {
        ScriptedConn conn(c.stream, c.chunk);
        // The old content must be gone after a successful read, which the zero-length case shows.
        // After an error the content is not checked.
        std::string out = "stale";
        EXPECT_EQ(ErrText(detail::ReadLengthPrefixed(conn, out)), c.err) << c.stream.size();
        if (c.err == "<none>") {
            // Comparing inside EXPECT_TRUE keeps a failure from printing 70000 bytes.
            EXPECT_TRUE(out == c.out);
        }
    }
}

TEST(LengthPrefixedRead, MemoryGrowsOnlyWithTheBytesThatArrive) {
    // The peer claims 4 GiB but sends 100 000 bytes and ends the stream.
    ScriptedConn conn(LengthPrefix(0xFFFFFFFFu) + std::string(100000, 'x'), 65536);
    std::string out;
    EXPECT_EQ(ErrText(detail::ReadLengthPrefixed(conn, out)), "unexpected EOF");
    // A reader that sized its buffer from the claimed length would ask for 4 GiB. The limit of 1
    // MiB still leaves room for ordinary string growth above the 100000 bytes that arrive.
    EXPECT_LT(out.capacity(), size_t(1) << 20);
}

// The table pins the threshold: 32 equal bytes stay plain, while 33 are deflated and get flag 1.
// An empty frame still yields an envelope, made of the flag byte.
TEST(TryCompress, CompressesOnlyLongFramesThatShrink) {
    struct Case {
        std::string frame;
        uint8_t flag;
    } cases[] = {
        {"", 0},
        {std::string(32, 'a'), 0},
        {std::string(33, 'a'), 1},
        {std::string(100000, 'a'), 1},
    };
    for (const Case& c : cases) {
        std::string envelope = "keep";
        // The envelope is appended to what the string already holds, so here "keep" fills indexes
        // 0 to 3, the flag sits at 4 and the frame data starts at 5.
        detail::AppendTryCompress(c.frame, envelope);
        ASSERT_EQ(envelope.substr(0, 4), "keep");
        ASSERT_GT(envelope.size(), 4u);
        EXPECT_EQ(uint8_t(envelope[4]), c.flag) << c.frame.size();
        std::string scratch;
        std::string_view frame;
        // frame is a view, so the envelope and scratch are both kept alive until the comparison is
        // done.
        ASSERT_FALSE(detail::Uncompress(std::string_view(envelope).substr(4), scratch, frame));
        EXPECT_TRUE(frame == c.frame);
        if (c.flag == 1) {
            // Inflates with zlib directly, so a mistake shared by AppendTryCompress and Uncompress
            // would still show up.
            EXPECT_TRUE(RawInflate(envelope.substr(5)) == c.frame);
        }
    }
}

TEST(TryCompress, RefusesBrokenEnvelopes) {
    std::string bomb = "\x01" + RawDeflate(std::string((64 << 20) + 1, '\0'), 6);
    struct Case {
        std::string envelope;
        std::string err;
    } cases[] = {
        {"", "[uncopressV2] len(inData)==0"},
        {"\x02zz", "[uncopressV2] unknown flag 2"},
        {"\x01", "[uncopressV2] unexpected EOF"},
        {"\x01" + RawDeflate(std::string(500, 'q'), 6).substr(0, 3),
         "[uncopressV2] unexpected EOF"},
        {"\x01\x07", "[uncopressV2] flate: corrupt input invalid block type"},
        {bomb, "[uncopressV2] inflated frame too large"},
    };
    for (const Case& c : cases) {
        std::string scratch;
        std::string_view frame;
        EXPECT_EQ(ErrText(detail::Uncompress(c.envelope, scratch, frame)), c.err);
    }
}

TEST(DecodeResponse, ReadsTheStatusByte) {
    struct Case {
        Transport transport;
        std::string answer;
        std::string err;
        std::string body;
    } cases[] = {
        {Transport::Tcp, std::string("\0\2body", 6), "<none>", "body"},
        {Transport::Tcp, std::string("\0\1server says no", 16), "server says no", ""},
        {Transport::Tcp, std::string("\0\xff", 2),
         " [zumRpcGoClientPv4.sendRequestTcp] protocol error 1 255", ""},
        {Transport::Tcp, "", " drbz6yv5w6 [zumRpcGoClientPv4.sendRequestTcp] len(outByte)==0", ""},
        {Transport::Udp, std::string("\0\2", 2), "<none>", ""},
        {Transport::Udp, std::string("\0\1server says no", 16), "server says no", ""},
        {Transport::Udp, "", "[zumRpcGoClientPv4.sendRequestUdp] len(outData2)==0", ""},
        {Transport::Udp, std::string("\0", 1), "[zumRpcGoClientPv4.sendRequestUdp] len(frame)==0",
         ""},
    };
    for (const Case& c : cases) {
        std::string scratch;
        DecodedResponse d = DecodeResponse(c.transport, c.answer, scratch);
        EXPECT_EQ(ErrText(d.Err), c.err);
        EXPECT_EQ(d.Body, c.body);
    }
    std::string scratch;
    EXPECT_EQ(DecodeResponse(Transport::Tcp, "\x01" + RawDeflate("\x02" + std::string(300, 'c'), 6),
                             scratch)
                  .Body,
              std::string(300, 'c'));
}

TEST(Addresses, SplitAndJoinHostAndPort) {
    // An empty err column means the address must split. "::1:9080" is refused because, without
    // brackets, nothing tells the last group of the address from a port.
    struct Case {
        const char* address;
        const char* host;
        const char* port;
        const char* err;
    } cases[] = {
        {"1.2.3.4:9080", "1.2.3.4", "9080", ""},
        {"[::1]:9080", "::1", "9080", ""},
        {"example.com:80", "example.com", "80", ""},
        {":9080", "", "9080", ""},
        {"1.2.3.4", "", "", "address 1.2.3.4: missing port in address"},
        {"::1:9080", "", "", "address ::1:9080: too many colons in address"},
        {"[::1:9080", "", "", "address [::1:9080: missing ']' in address"},
        {"[::1]", "", "", "address [::1]: missing port in address"},
    };
    for (const Case& c : cases) {
        detail::HostPort hp;
        zumErr::Err err = detail::SplitHostPort(c.address, hp);
        EXPECT_EQ(err ? err->Text() : "", c.err) << c.address;
        if (err) continue;
        EXPECT_EQ(hp.host, c.host);
        EXPECT_EQ(hp.port, c.port);
        // Joining must restore the original text, brackets included: "::1" and "9080" give
        // "[::1]:9080". The row with an empty host is left out of this check.
        if (*c.host) {
            EXPECT_EQ(detail::JoinHostPort(hp.host, hp.port), c.address);
        }
    }
}

// The dialer reads a literal address itself instead of asking getaddrinfo:
// whatever it reads must be exactly what getaddrinfo gives (address, family,
// type, protocol, and the text errors show), and whatever it declines goes to
// getaddrinfo as before.
TEST(Addresses, NumericAddressIsReadAsTheResolverReadsIt) {
    struct Case {
        const char* host;
        const char* port;
        bool readInPlace;
        const char* remote;  // when read in place
    } cases[] = {
        {"127.0.0.1", "9080", true, "127.0.0.1:9080"},
        {"1.2.3.4", "1", true, "1.2.3.4:1"},
        {"255.255.255.255", "65535", true, "255.255.255.255:65535"},
        {"0.0.0.0", "0", true, "0.0.0.0:0"},
        {"127.0.0.1", "0080", true, "127.0.0.1:80"},
        {"::1", "9080", true, "[::1]:9080"},
        {"0:0:0:0:0:0:0:1", "9080", true, "[::1]:9080"},
        {"2001:DB8::A", "443", true, "[2001:db8::a]:443"},
        {"::ffff:1.2.3.4", "9080", true, "[::ffff:1.2.3.4]:9080"},
        {"::", "7", true, "[::]:7"},
        // Left to the resolver: other forms of IPv4 numbers, zones, names,
        // service names, ports that are not plain decimal, empty parts.
        {"127.1", "9080", false, ""},
        {"0x7f.0.0.1", "9080", false, ""},
        {"2130706433", "9080", false, ""},
        {"127.000.000.001", "9080", false, ""},
        {"010.1.2.3", "9080", false, ""},
        {"fe80::1%lo", "9080", false, ""},
        {"localhost", "9080", false, ""},
        {"127.0.0.1", "http", false, ""},
        {"127.0.0.1", "+80", false, ""},
        {"127.0.0.1", " 80", false, ""},
        {"127.0.0.1", "65536", false, ""},
        {"127.0.0.1", "123456", false, ""},
        {"127.0.0.1", "", false, ""},
        {"", "9080", false, ""},
        {"1.2.3.256", "9080", false, ""},
        {"1.2.3", "9080", false, ""},
        {"1.2.3.4.5", "9080", false, ""},
        {"::1::2", "9080", false, ""},
        {"[::1]", "9080", false, ""},
        {"nosuch.invalid", "9080", false, ""},
        {"1.2.3.4 ", "9080", false, ""},
    };
    for (int socktype : {SOCK_STREAM, SOCK_DGRAM}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.host) + " port " + c.port + " type " +
                         std::to_string(socktype));
            detail::HostPort hp{c.host, c.port};
            detail::DialAddress numeric;
            bool read = detail::ParseNumericDialAddress(hp, socktype, numeric);
            EXPECT_EQ(read, c.readInPlace);
            if (!read) continue;
            EXPECT_EQ(numeric.remote, c.remote);

            std::vector<detail::DialAddress> resolved;
            ASSERT_FALSE(detail::ResolveDialAddresses(hp, socktype, resolved));
            ASSERT_EQ(resolved.size(), 1u);
            const detail::DialAddress& r = resolved[0];
            EXPECT_EQ(numeric.family, r.family);
            EXPECT_EQ(numeric.socktype, r.socktype);
            EXPECT_EQ(numeric.protocol, r.protocol);
            EXPECT_EQ(numeric.remote, r.remote);
            ASSERT_EQ(numeric.addrLen, r.addrLen);
            EXPECT_EQ(std::memcmp(&numeric.addr, &r.addr, r.addrLen), 0);
        }
    }
}

// (No lookup that would ask a name server: names come from the hosts file.)
TEST(Addresses, NamesStillGoToTheResolver) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo("localhost", "9", &hints, &found) != 0) {
        GTEST_SKIP() << "this machine's hosts file does not name localhost (a bare chroot)";
    }
    freeaddrinfo(found);
    std::vector<detail::DialAddress> resolved;
    ASSERT_FALSE(detail::ResolveDialAddresses({"localhost", "9"}, SOCK_STREAM, resolved));
    ASSERT_FALSE(resolved.empty());
    for (const detail::DialAddress& a : resolved) {
        EXPECT_TRUE(a.remote == "127.0.0.1:9" || a.remote == "[::1]:9") << a.remote;
        EXPECT_EQ(a.socktype, SOCK_STREAM);
    }
    // A refused dial to a name reports the address the resolver gave first.
    int fd = BoundSocket(AF_INET, SOCK_STREAM, "127.0.0.1");
    ASSERT_GE(fd, 0);
    std::string port = std::to_string(PortOf(fd));
    std::string text =
        ErrText(Dial("tcp", "localhost:" + port, Clock::now() + std::chrono::seconds(10)).err);
    ::close(fd);
    EXPECT_TRUE(text == "dial tcp 127.0.0.1:" + port + ": connect: connection refused" ||
                text == "dial tcp [::1]:" + port + ": connect: connection refused")
        << text;
}

TEST(PlatformErrors, UnreachableAndRefusedTextsCarryWhatCallersLookFor) {
    // The fallback dialer tests below retry on exactly this wording, so changing the text would
    // also change when a second dial happens.
    EXPECT_EQ(detail::ErrnoText(ENETUNREACH), "network is unreachable");
    EXPECT_EQ(detail::ErrnoText(EHOSTUNREACH), "host is unreachable");
    EXPECT_EQ(detail::ErrnoText(ECONNREFUSED), "connection refused");
    EXPECT_EQ(detail::LookupErrorText("nowhere", EAI_NONAME), "lookup nowhere: no such host");
}

TEST(Dial, RefusesUnknownNetworksAndBadAddresses) {
    // The missing deadline does not matter here: both calls fail on their arguments, so no peer
    // has to be listening.
    EXPECT_EQ(ErrText(Dial("sctp", "127.0.0.1:1", std::nullopt).err),
              "dial sctp: unknown network sctp");
    EXPECT_EQ(ErrText(Dial("tcp", "127.0.0.1", std::nullopt).err),
              "dial tcp 127.0.0.1: address 127.0.0.1: missing port in address");
}

TEST(Ipv6OnlyDialer, RetriesTheResolvedAddressOnlyWhenTheNetworkIsUnreachable) {
    struct Case {
        const char* firstErr;
        std::vector<std::string> dialed;
    } cases[] = {
        {"dial tcp 127.0.0.1:9080: connect: network is unreachable",
         {"127.0.0.1:9080", "127.0.0.1:9080"}},
        {"dial tcp 127.0.0.1:9080: connect: Network Is Unreachable",
         {"127.0.0.1:9080", "127.0.0.1:9080"}},
        {"dial tcp 127.0.0.1:9080: connect: connection refused", {"127.0.0.1:9080"}},
        {"dial tcp 127.0.0.1:9080: i/o timeout", {"127.0.0.1:9080"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> dialed;
        DialFunc dialer = NewSupportIpv6OnlyDialer(
            [&](const std::string& network, const std::string& address, Deadline) {
                EXPECT_EQ(network, "tcp");
                dialed.push_back(address);
                // The address was pushed just above, so size 1 means the first dial. That one
                // fails with the text from the table; a retry fails with "x", so no real
                // connection is made.
                return DialResult{nullptr, zumErr::Error(dialed.size() == 1 ? c.firstErr : "x")};
            });
        // The result is ignored; the recorded dials are what the test compares.
        dialer("tcp", "127.0.0.1:9080", std::nullopt);
        EXPECT_EQ(dialed, c.dialed) << c.firstErr;
    }
}

TEST(Ipv6OnlyDialer, ReportsAddressesItCannotSplit) {
    DialFunc dialer =
        NewSupportIpv6OnlyDialer([](const std::string&, const std::string&, Deadline) {
            // The inner error is the one that triggers the fallback, which then has to split the
            // address. Without a port that fails, and the caller gets the split error in place of
            // the dial error.
            return DialResult{nullptr, zumErr::Error("network is unreachable")};
        });
    EXPECT_EQ(ErrText(dialer("tcp", "nohostport", std::nullopt).err),
              "[NewSupportIpv6OnlyDialer] net.SplitHostPort address nohostport: missing port in "
              "address");
}

TEST(ClientContextHooks, RunOnceAndAtOnceAfterClosing) {
    ClientContext ctx;
    int runs = 0;
    ctx.AddCloseHook([&] { ++runs; });
    EXPECT_FALSE(ctx.IsClosed());
    ctx.Close();
    // The second Close must not run the hook again; runs stays at 1.
    ctx.Close();
    EXPECT_TRUE(ctx.IsClosed());
    EXPECT_EQ(runs, 1);
    // On a closed context the hook runs inside AddCloseHook itself, so runs is already 2 on the
    // next line.
    ctx.AddCloseHook([&] { ++runs; });
    EXPECT_EQ(runs, 2);
}
