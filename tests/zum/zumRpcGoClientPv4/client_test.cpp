/*
 * Drives the RPC client over real loopback sockets, first TCP and then UDP, against small test
 * servers that share its key and record what they receive. A test gives its server a responder
 * that writes a prepared answer, makes a call through CallOnce, and compares the body or the exact
 * error text. Other cases close a ClientContext or let a deadline pass while the client is dialing
 * or reading. Objects a responder refers to are declared before its server, so they outlive it.
 */
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "testServer.h"
#include "zumNet/zumNet.h"
#include "zumRpcGoClientPv4/zumRpcGoClientPv4.h"

using namespace zumRpcGoClientPv4;
using namespace testsupport;
using namespace std::chrono_literals;

namespace {

const std::string kPskString = "watchdog key string";
// Derived from the string above, so the definitions must stay in this order. TcpClient passes the
// string and UdpClient the finished key, which covers both ways of giving it.
const Psk32 kKey = zumCryptoEncryptV3::Get32PskFromString(kPskString);

ClientHandler TcpClient(const std::string& addr, std::chrono::milliseconds timeout = 10s) {
    NewClientRequest req;
    req.RemoteAddr = addr;
    req.PskString = kPskString;
    req.Timeout = timeout;
    return NewClient(req);
}

// Builds a client that sends datagrams only. NewClient refuses such a request without a timeout,
// hence the default.
ClientHandler UdpClient(const std::string& addr, std::chrono::milliseconds timeout = 10s) {
    NewClientRequest req;
    req.RemoteAddr = addr;
    req.Psk = kKey;
    req.Timeout = timeout;
    req.SendUdpOnly = true;
    return NewClient(req);
}

// The call's outcome, copied out before the buffers go back to the pool.
struct Outcome {
    std::string body;
    std::string err;  // "<none>" on success
};

// Releases the response after a failed call as well as after a good one, so callers never deal
// with pooled buffers.
Outcome CallOnce(const ClientHandler& client, std::string_view api, std::string_view body,
                 ClientContext* ctx = nullptr) {
    ClientHandlerResponse resp = client(api, body, ctx);
    Outcome out{std::string(resp.OutBuf), resp.Err ? resp.Err->Text() : "<none>"};
    ReleaseObject(resp);
    return out;
}

// The fixed seed gives the same bytes on each run, so whether a body compresses, and thus the
// expected flag, does not vary.
std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (char& c : out)
        c = char(gen());
    return out;
}

// The answer is captured by value because the responder runs on after this function has returned.
// It is written exactly as given, so a case can send a broken prefix, flag or status.
TcpServer::Responder Reply(std::string raw) {
    return
        [raw](Conn& stream, std::shared_ptr<Conn>, const ReceivedRequest&) { stream.Write(raw); };
}

// Connections that fill a never-accepting listener's queue (backlog 0), so that the next
// connection's SYN is dropped and its dial waits.
std::vector<std::shared_ptr<NetConn>> FillAcceptQueue(const std::string& addr) {
    std::vector<std::shared_ptr<NetConn>> fillers;
    for (int i = 0; i < 8; ++i) {
        DialResult r = Dial("tcp", addr, Clock::now() + 200ms);
        // The first dial that fails within its 200 ms is taken as the sign that the queue is full.
        // Eight attempts are the limit.
        if (r.err) break;
        fillers.push_back(r.conn);
    }
    return fillers;
}

}  // namespace

// The sizes count one name-length byte, the name and the body: 1 + 1 + 30 = 32 for the second case
// and 33 for the third. The flag is 1 where the body travelled compressed.
TEST(Pv4Tcp, SendsApiNameBodyAndEnvelopeFlagAsTheServerReadsThem) {
    struct Case {
        std::string api;
        std::string body;
        uint8_t flag;
    } cases[] = {
        {"GetVpnServerConnectKey", "", 0},
        {"A", std::string(30, 'z'), 0},           // 32-byte frame: never compressed
        {"A", std::string(31, 'z'), 1},           // 33 repetitive bytes: compressed
        {"A", RandomBytes(98, 1), 0},             // 100 random bytes: DEFLATE does not help
        {std::string(255, 'n'), "{\"k\":1}", 1},  // the longest API name
    };
    TcpServer server(kKey, Reply(Answer(2, "ok")));
    auto client = TcpClient(server.Addr());
    // The calls run one after another on a single client, so the server's list has the order of
    // the cases and can be compared by index.
    for (const Case& c : cases) {
        Outcome out = CallOnce(client, c.api, c.body);
        EXPECT_EQ(out.err, "<none>");
        EXPECT_EQ(out.body, "ok");
    }
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].apiName, cases[i].api) << i;
        EXPECT_EQ(requests[i].body, cases[i].body) << i;
        EXPECT_EQ(requests[i].flag, cases[i].flag) << i;
    }
}

TEST(Pv4Tcp, DecodesPlainAndCompressedAnswers) {
    // Together 45000 bytes: the repeated part gives compression something to gain, and the random
    // part keeps the answer large even then.
    std::string big = std::string(5000, 'r') + RandomBytes(40000, 2);
    struct Case {
        std::string raw;
        std::string body;
    } cases[] = {
        {Answer(2, "{\"ConnectKey\":\"abc\"}"), "{\"ConnectKey\":\"abc\"}"},
        {Answer(2, ""), ""},
        {Answer(2, big, true), big},
        {Answer(2, big, false), big},  // longer than one 32768-byte piece
    };
    for (const Case& c : cases) {
        TcpServer server(kKey, Reply(c.raw));
        Outcome out = CallOnce(TcpClient(server.Addr()), "Api", "");
        EXPECT_EQ(out.err, "<none>");
        // Compared through EXPECT_TRUE so that a failure prints the size and not 45000 bytes of
        // content.
        EXPECT_TRUE(out.body == c.body) << out.body.size();
    }
}

TEST(Pv4Tcp, BadAnswersGiveTheirExactTexts) {
    const std::string readPrefix =
        " rmgdfdcdx7 [zumRpcGoClientPv4.sendRequestTcp] taruqrbpyt read ";
    // The last three cases differ in where the stream ends: after 10 of 100 announced bytes,
    // within the length prefix itself, or before any byte. Only the last is a plain EOF, and only
    // the first carries the extra code of the frame read.
    struct Case {
        const char* name;
        std::string raw;
        std::string err;
    } cases[] = {
        {"status 1", Answer(1, "abc"), "abc"},
        {"status 7", Answer(7, "x"), " [zumRpcGoClientPv4.sendRequestTcp] protocol error 1 7"},
        {"length 0", LengthPrefix(0),
         " drbz6yv5w6 [zumRpcGoClientPv4.sendRequestTcp] len(outByte)==0"},
        {"flag only", LengthPrefix(1) + std::string(1, '\0'),
         " [zumRpcGoClientPv4.sendRequestTcp] len(frame)==0"},
        {"unknown flag", LengthPrefix(2) + "\x09\x02",
         " mghgsrhqf5 [zumRpcGoClientPv4.sendRequestTcp] zumTryCompress.Uncompress fail "
         "[uncopressV2] unknown flag 9"},
        {"cut frame", LengthPrefix(100) + std::string(10, '\0'),
         readPrefix + "a4e7ju2ase unexpected EOF"},
        {"cut length", std::string(2, '\0'), readPrefix + "unexpected EOF"},
        {"no answer", "", readPrefix + "EOF"},
    };
    for (const Case& c : cases) {
        TcpServer server(kKey, Reply(c.raw));
        Outcome out = CallOnce(TcpClient(server.Addr()), "Api", "");
        EXPECT_EQ(out.err, c.err) << c.name;
        // An answer that is broken or missing is not classed as a network failure, unlike the
        // timeouts further down.
        EXPECT_FALSE(zumNet::IsErrorMsgNetwork(out.err)) << c.name;
    }
}

TEST(Pv4Tcp, AnswerUnderAnotherKeyFailsTheRead) {
    auto otherBlock = zumCryptoEncryptV3::GetAesBlockFrom32Psk(
        zumCryptoEncryptV3::Get32PskFromString("another key"));
    // The raw connection lies beneath the server's own cipher. Wrapping it under another key gives
    // a well-formed answer that the client must reject by its magic bytes.
    TcpServer server(kKey, [&](Conn&, std::shared_ptr<Conn> raw, const ReceivedRequest&) {
        auto wrong = zumCryptoEncryptV3::PoolGetSymmetryConnWithBlock(raw, otherBlock);
        wrong->Write(Answer(2, "ok"));
        // Hands over ownership and closes the connection, so wrong must not be used afterwards.
        zumCryptoEncryptV3::PoolPutSymmetryConnAndClose(std::move(wrong));
    });
    Outcome out = CallOnce(TcpClient(server.Addr()), "Api", "");
    EXPECT_EQ(out.err,
              " rmgdfdcdx7 [zumRpcGoClientPv4.sendRequestTcp] taruqrbpyt read decrypt key error "
              "magic buf not match");
}

// The name's length travels in a single byte, so 255 is the longest that fits. The counting dialer
// stands in for the network and proves that the check comes before any connection attempt.
TEST(Pv4Tcp, ApiNameOf256BytesFailsBeforeDialing) {
    int dials = 0;
    NewClientRequest req;
    req.RemoteAddr = "127.0.0.1:1";
    req.Psk = kKey;
    req.Dialer = [&](const std::string&, const std::string&, Deadline) {
        ++dials;
        return DialResult{nullptr, zumErr::Error("not expected")};
    };
    Outcome out = CallOnce(NewClient(req), std::string(256, 'n'), "");
    EXPECT_EQ(out.err, "len(apiName)>255");
    EXPECT_EQ(dials, 0);
}

TEST(Pv4Tcp, RefusedConnectionIsNotANetworkFailure) {
    // A bound socket that does not listen keeps the port and refuses connections.
    int fd = BoundSocket(AF_INET, SOCK_STREAM, "127.0.0.1");
    ASSERT_GE(fd, 0);
    std::string addr = AddrOf("127.0.0.1", PortOf(fd));
    Outcome out = CallOnce(TcpClient(addr), "Api", "");
    ::close(fd);
    EXPECT_EQ(out.err, " gurwmuyduf [zumRpcGoClientPv4.sendRequestTcp] c.req.Diale dial tcp " +
                           addr + ": connect: connection refused addr:[" + addr + "]");
    // A refusal is a definite answer from the host, so it is kept apart from the timeout in the
    // next test.
    EXPECT_FALSE(zumNet::IsErrorMsgNetwork(out.err));
}

TEST(Pv4Tcp, DialTimeoutIsAnIoTimeout) {
    // A listener whose accept queue is full and never accepted drops new SYNs.
    int listener = BoundSocket(AF_INET, SOCK_STREAM, "127.0.0.1");
    ASSERT_GE(listener, 0);
    // A backlog of 0 keeps the accept queue as small as the system allows, so a few connections
    // fill it.
    ASSERT_EQ(::listen(listener, 0), 0);
    std::string addr = AddrOf("127.0.0.1", PortOf(listener));
    const std::vector<std::shared_ptr<NetConn>> fillers = FillAcceptQueue(addr);
    Outcome out = CallOnce(TcpClient(addr, 300ms), "Api", "");
    ::close(listener);
    EXPECT_EQ(out.err, " gurwmuyduf [zumRpcGoClientPv4.sendRequestTcp] c.req.Diale dial tcp " +
                           addr + ": i/o timeout addr:[" + addr + "]");
    EXPECT_TRUE(zumNet::IsErrorMsgNetwork(out.err));
}

TEST(Pv4Tcp, ClosingTheContextGivesUpADialToASilentHost) {
    int listener = BoundSocket(AF_INET, SOCK_STREAM, "127.0.0.1");
    ASSERT_GE(listener, 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    std::string addr = AddrOf("127.0.0.1", PortOf(listener));
    const std::vector<std::shared_ptr<NetConn>> fillers = FillAcceptQueue(addr);
    ClientContext ctx;
    // Closes the context after 200 ms, when the call should be stuck in its dial. The dial's own
    // limit is 10 s, so the 5 s bound below tells which of the two ended it.
    std::thread closer([&] {
        std::this_thread::sleep_for(200ms);
        ctx.Close();
    });
    const auto start = Clock::now();
    Outcome out = CallOnce(TcpClient(addr, 10s), "Api", "", &ctx);
    const auto took = Clock::now() - start;
    // Joined before the checks, as the thread refers to ctx and must be finished before that goes
    // away.
    closer.join();
    ::close(listener);
    EXPECT_LT(took, 5s) << "the dial waited for its deadline";
    // The same text as when the context is closed during the wait for an answer, so a caller need
    // not know how far the call had come.
    EXPECT_EQ(out.err, " use of closed network connection fj6dq4ffhu");
}

TEST(Pv4Tcp, SilentServerEndsInAReadTimeoutAtTheDeadline) {
    // Keeps the responder from returning, so the connection stays open and silent instead of
    // ending in an EOF.
    Gate done;
    TcpServer server(kKey,
                     [&](Conn&, std::shared_ptr<Conn>, const ReceivedRequest&) { done.Wait(); });
    Outcome out = CallOnce(TcpClient(server.Addr(), 300ms), "Api", "");
    // Lets the waiting responder finish before the server is destroyed.
    done.Open();
    EXPECT_EQ(out.err, " rmgdfdcdx7 [zumRpcGoClientPv4.sendRequestTcp] taruqrbpyt read read tcp " +
                           server.Addr() + ": i/o timeout");
    EXPECT_TRUE(zumNet::IsErrorMsgNetwork(out.err));
}

TEST(Pv4Tcp, ClosingTheContextEndsTheCall) {
    Gate done;
    ClientContext ctx;
    // The responder runs only after the request has arrived, so the close falls in the client's
    // read and not in its dial.
    TcpServer server(kKey, [&](Conn&, std::shared_ptr<Conn>, const ReceivedRequest&) {
        ctx.Close();  // from another thread, while the client waits for the answer
        done.Wait();
    });
    Outcome out = CallOnce(TcpClient(server.Addr()), "Api", "", &ctx);
    done.Open();
    EXPECT_EQ(out.err, " use of closed network connection fj6dq4ffhu");
}

TEST(Pv4Tcp, AlreadyClosedContextFailsTheCall) {
    TcpServer server(kKey, Reply(Answer(2, "ok")));
    ClientContext ctx;
    ctx.Close();
    Outcome out = CallOnce(TcpClient(server.Addr()), "Api", "", &ctx);
    // Only the common part of the text is checked, so the test does not depend on which step
    // notices the closed context.
    EXPECT_NE(out.err.find("use of closed network connection"), std::string::npos) << out.err;
}

TEST(Pv4Tcp, WorksOverIpv6Loopback) {
    // Binding a socket is the test for IPv6 loopback, as some machines and containers have none.
    int probe = BoundSocket(AF_INET6, SOCK_STREAM, "::1");
    if (probe < 0) GTEST_SKIP() << "no ::1 on this machine";
    ::close(probe);
    TcpServer server(kKey, Reply(Answer(2, "v6")), "::1");
    // The address has its host in brackets, and the client must dial it in that form.
    EXPECT_EQ(server.Addr().substr(0, 5), "[::1]");
    Outcome out = CallOnce(TcpClient(server.Addr()), "Api", "body");
    EXPECT_EQ(out.err, "<none>");
    EXPECT_EQ(out.body, "v6");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].body, "body");
}

// The server knows only the key made from kPskString. Had the client used Psk, the call would fail
// on the magic bytes instead of returning "ok".
TEST(Pv4Tcp, PskStringWinsOverPsk) {
    TcpServer server(kKey, Reply(Answer(2, "ok")));
    NewClientRequest req;
    req.RemoteAddr = server.Addr();
    req.Psk = zumCryptoEncryptV3::Get32PskFromString("not this one");
    req.PskString = kPskString;
    req.Timeout = 10s;
    EXPECT_EQ(CallOnce(NewClient(req), "Api", "").body, "ok");
}

TEST(Pv4Tcp, CallsFromSeveralThreadsGetTheirOwnAnswers) {
    TcpServer server(kKey, [](Conn& stream, std::shared_ptr<Conn>, const ReceivedRequest& r) {
        stream.Write(Answer(2, "echo:" + r.body));
    });
    auto client = TcpClient(server.Addr());
    std::vector<std::thread> threads;
    // Atomic because four threads count in it. Four threads with five calls each give the 20
    // expected below.
    std::atomic<int> good{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                // Each body is unique, such as "2/3" for thread 2 and call 3, so an answer
                // delivered to the wrong call would not match.
                std::string body = std::to_string(t) + "/" + std::to_string(i);
                if (CallOnce(client, "Echo", body).body == "echo:" + body) ++good;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(good, 20);
}

TEST(NewClient, RefusesARequestWithoutKeyOrUdpWithoutTimeout) {
    NewClientRequest noKey;
    noKey.RemoteAddr = "127.0.0.1:9080";
    try {
        NewClient(noKey);
        FAIL() << "no error";
    } catch (const zumErr::Error& e) {
        EXPECT_EQ(e.Text(), "[zumRpcGoClientPv4.NewClient] c.psk==nil");
    }
    // A lost datagram leaves no trace, so without a timeout a UDP call could wait forever. Over
    // TCP the timeout is not demanded.
    NewClientRequest udp;
    udp.RemoteAddr = "127.0.0.1:9080";
    udp.Psk = kKey;
    udp.SendUdpOnly = true;
    try {
        NewClient(udp);
        FAIL() << "no error";
    } catch (const zumErr::Error& e) {
        EXPECT_EQ(e.Text(),
                  "[zumRpcGoClientPv4.NewClient] c.req.Timeout==0 udp协议必须加上超时参数.");
    }
}

namespace {

// Builds an answer datagram: flag 0 for uncompressed, the status byte, then the text or body, all
// sealed by EncryptV3. No length prefix is needed, since a datagram has its own bounds. Another
// key can be passed to make an answer the client cannot open.
std::string UdpAnswer(uint8_t status, std::string_view rest, const Psk32& key = kKey) {
    std::string envelope = std::string(1, '\0') + char(status) + std::string(rest);
    return zumCryptoEncryptV3::EncryptV3(key, envelope);
}

}  // namespace

TEST(Pv4Udp, SendsOneDatagramAndDecodesTheAnswer) {
    UdpServer server(kKey, [](const UdpServer::Datagram&) { return UdpAnswer(2, "pong"); });
    Outcome out = CallOnce(UdpClient(server.Addr()), "Ping", std::string(40, 'p'));
    EXPECT_EQ(out.err, "<none>");
    EXPECT_EQ(out.body, "pong");
    auto got = server.Received();
    ASSERT_EQ(got.size(), 1u);
    ReceivedRequest r = ParseEnvelope(got[0].plain);
    // The 45-byte frame, made of 1 length byte, 4 of name and 40 equal letters, is above the size
    // that is never compressed and shrinks well.
    EXPECT_EQ(r.flag, 1);
    EXPECT_EQ(r.apiName, "Ping");
    EXPECT_EQ(r.body, std::string(40, 'p'));
}

TEST(Pv4Udp, DatagramOf1300BytesIsSentAnd1301Refused) {
    UdpServer server(kKey, [](const UdpServer::Datagram&) { return UdpAnswer(2, ""); });
    // The bodies are random so that compression does not help and the datagram's size follows
    // directly from the body's.
    auto client = UdpClient(server.Addr());
    // 20 bytes of V3, 1 flag byte, 1 name-length byte, 1 name byte: 1277 body bytes make 1300.
    EXPECT_EQ(CallOnce(client, "U", RandomBytes(1277, 3)).err, "<none>");
    auto got = server.Received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].size, 1300u);
    // One body byte more makes 1301, which the client refuses with an error and does not split or
    // send over TCP.
    EXPECT_EQ(CallOnce(client, "U", RandomBytes(1278, 4)).err,
              "Message too long (code=pwf5nh5rm3)");
}

TEST(Pv4Udp, BadAnswersGiveTheirExactTexts) {
    // The cases fail at successive steps: decryption for a foreign key or fewer bytes than V3
    // needs, then an empty plaintext without even a flag, then decompression, then the status. In
    // the bad DEFLATE data the first byte, ff, selects block type 3, which the format reserves.
    struct Case {
        const char* name;
        std::string datagram;
        std::string err;
    } cases[] = {
        {"status 1", UdpAnswer(1, "abc"), "abc"},
        {"status 7", UdpAnswer(7, ""), "[zumRpcGoClientPv4.sendRequestUdp] protocol error 1 7"},
        {"other key", UdpAnswer(2, "x", zumCryptoEncryptV3::Get32PskFromString("other")),
         "[zumRpcGoClientPv4.sendRequestUdp] DecryptV3 [zumCrypto.DecryptV3] magicCode not match "
         "mtjqaqzgm9"},
        {"too small", std::string(5, 'x'),
         "[zumRpcGoClientPv4.sendRequestUdp] DecryptV3 [zumCrypto.DecryptV3] input data too small"},
        {"empty plaintext", zumCryptoEncryptV3::EncryptV3(kKey, ""),
         "[zumRpcGoClientPv4.sendRequestUdp] len(outData2)==0"},
        {"bad deflate", zumCryptoEncryptV3::EncryptV3(kKey, "\x01\xff\xff\xff"),
         "[zumRpcGoClientPv4.sendRequestUdp] zumTryCompress.Uncompress fail [uncopressV2] flate: "
         "corrupt input invalid block type"},
    };
    for (const Case& c : cases) {
        // The responder refers to c, which is fine because the server lives only for this round of
        // the loop.
        UdpServer server(kKey, [&](const UdpServer::Datagram&) { return c.datagram; });
        EXPECT_EQ(CallOnce(UdpClient(server.Addr()), "Api", "").err, c.err) << c.name;
    }
}

// The client has sent its request and gets nothing back, so the call must end at its 300 ms limit
// and count as a network failure.
TEST(Pv4Udp, LostAnswerEndsInAReadTimeout) {
    UdpServer server(kKey, [](const UdpServer::Datagram&) { return std::string(); });
    Outcome out = CallOnce(UdpClient(server.Addr(), 300ms), "Api", "");
    EXPECT_EQ(out.err, "[zumRpcGoClientPv4.sendRequestUdp] Read read udp " + server.Addr() +
                           ": i/o timeout");
    EXPECT_TRUE(zumNet::IsErrorMsgNetwork(out.err));
}

TEST(Pv4Udp, ClosingTheContextEndsTheCall) {
    ClientContext ctx;
    UdpServer server(kKey, [&](const UdpServer::Datagram&) {
        ctx.Close();  // from another thread, while the client waits for the answer
        return std::string();
    });
    Outcome out = CallOnce(UdpClient(server.Addr()), "Api", "", &ctx);
    // Unlike the TCP path, this text has no leading space and no trailing code.
    EXPECT_EQ(out.err, "use of closed network connection");
}

// A read waiting on a silent peer, ended by Close from another thread; the
// deadline only bounds the test should the wake-up fail.
TEST(DialedConn, CloseFromAnotherThreadEndsAWaitingRead) {
    for (int type : {SOCK_STREAM, SOCK_DGRAM}) {
        const char* network = type == SOCK_STREAM ? "tcp" : "udp";
        int peer = BoundSocket(AF_INET, type, "127.0.0.1");
        ASSERT_GE(peer, 0);
        // A TCP dial needs a listening peer, though nobody has to accept: the kernel completes the
        // connection by itself. A UDP peer only has to be bound.
        if (type == SOCK_STREAM) {
            ASSERT_EQ(::listen(peer, 4), 0);
        }
        std::string addr = AddrOf("127.0.0.1", PortOf(peer));
        DialResult dialed = Dial(network, addr, Clock::now() + 10s);
        ASSERT_FALSE(dialed.err) << dialed.err->Text();
        // SetDeadline and Close return an error or nothing, so false means success here.
        ASSERT_FALSE(dialed.conn->SetDeadline(Clock::now() + 10s));

        // Written by the reader thread and examined only after join, which makes it visible here
        // without a lock.
        zumCryptoEncryptV3::IoResult got;
        std::thread reader([&] {
            char buf[64];
            got = dialed.conn->Read(buf);
        });
        std::this_thread::sleep_for(50ms);  // most likely waiting by now; either way it must end
        EXPECT_FALSE(dialed.conn->Close());
        reader.join();
        ASSERT_TRUE(got.err) << network;
        EXPECT_EQ(got.err->Text(), std::string("read ") + network + " " + addr +
                                       ": use of closed network connection");
        char buf[1];
        // A read begun after the close must fail at once with the same reason, rather than wait or
        // touch the old descriptor.
        zumCryptoEncryptV3::IoResult after = dialed.conn->Read(buf);
        ASSERT_TRUE(after.err);
        EXPECT_NE(after.err->Text().find("use of closed network connection"), std::string::npos);
        EXPECT_TRUE(dialed.conn->Close()) << "a second Close is an error";
        ::close(peer);
    }
}
