/*
 * Builds the call handler and carries each call through to its decoded answer. NewClient checks
 * the settings and derives the key once; the handler it returns shares that state between calls. A
 * call takes two pooled buffers, frames and compresses the request, then sends it over a fresh TCP
 * or UDP connection. The two buffers swap roles on the way: what held the request later serves the
 * answer. ReleaseObject gives both back and empties OutBuf, so the body must be read before that.
 */
#include <cstdint>
#include <limits>

#include "bufferPool.h"
#include "lengthPrefixed.h"
#include "tryCompress.h"
#include "zumRpcGoClientPv4/zumRpcGoClientPv4.h"

namespace zumRpcGoClientPv4 {
namespace {

using zumCryptoEncryptV3::IoResult;

// The name's length travels in a single byte, which can hold no more than 255.
constexpr size_t kMaxApiName = 255;
// Compared with the encrypted datagram, not with the body the caller passed.
constexpr size_t kMaxUdpRequest = 1300;
constexpr size_t kUdpReadSize = 2048;

// Settings, key and cipher: read-only once made, shared by concurrent calls.
struct Client {
    NewClientRequest req;
    zumCryptoEncryptV3::Psk32 psk{};
    std::shared_ptr<const zumCryptoEncryptV3::AesBlock> block;
    DialFunc dialer;
};

// Closing the context closes the connection; the hook does not keep it alive.
void RegisterCloseHook(ClientContext* ctx, const std::shared_ptr<NetConn>& conn) {
    // A context that is closed already runs the hook at once, so a Close between the dial and this
    // point still closes the connection.
    if (!ctx) return;
    ctx->AddCloseHook([weak = std::weak_ptr<NetConn>(conn)] {
        if (auto c = weak.lock()) c->Close();
    });
}

// With a context and the platform dialer, closing the context also gives up
// a dial in progress (a silent host would hold it to the deadline); a dialer
// of the caller's own is used as it is.
DialResult DialFor(const Client& c, const std::string& network, Deadline deadline,
                   ClientContext* ctx) {
    // c.dialer got its IPv6 fallback in NewClient; the dialer made below is new for this call and
    // has to be wrapped again. It holds ctx as a bare pointer, which is enough because it runs and
    // is dropped before this function returns.
    if (!ctx || c.req.Dialer) return c.dialer(network, c.req.RemoteAddr, deadline);
    DialFunc untilClosed = [ctx](const std::string& n, const std::string& a, Deadline d) {
        return DialUntilClosed(n, a, d, *ctx);
    };
    return NewSupportIpv6OnlyDialer(std::move(untilClosed))(network, c.req.RemoteAddr, deadline);
}

// Transport failures fill the second RpcErr field and leave the first empty; DecodeResponse does
// the reverse for an error text the server sent.
zumErr::Err RpcNetworkErr(std::string text) {
    return zumErr::RpcErr("", std::move(text));
}

void SendRequestTcp(const Client& c, Deadline deadline, ClientContext* ctx,
                    ClientHandlerResponse& resp) {
    std::string& request = *resp.Bw1;  // length prefix + envelope
    // Relies on Call having reserved the 4 prefix bytes: with a shorter buffer the unsigned
    // subtraction would wrap. The prefix does not count itself.
    if (request.size() - 4 > std::numeric_limits<uint32_t>::max()) {
        resp.Err = RpcNetworkErr(
            "cms7xb7fzy [zumRpcGoClientPv4.sendRequestTcp] write request "
            "too large");
        return;
    }
    uint32_t length = uint32_t(request.size() - 4);
    // Lowest byte first: a length of 300 is written as 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        request[size_t(i)] = char(length >> (8 * i));

    DialResult dialed = DialFor(c, "tcp", deadline, ctx);
    // Tested before the plain dial error, so that a cancelled call reports the same text whether
    // it was stopped while dialing or while reading.
    if (dialed.err && ctx && ctx->IsClosed()) {
        resp.Err = RpcNetworkErr("use of closed network connection fj6dq4ffhu");
        return;
    }
    if (dialed.err) {
        resp.Err = RpcNetworkErr("gurwmuyduf [zumRpcGoClientPv4.sendRequestTcp] c.req.Diale " +
                                 dialed.err->Text() + " addr:[" + c.req.RemoteAddr + "]");
        return;
    }
    std::shared_ptr<NetConn> conn = dialed.conn;
    RegisterCloseHook(ctx, conn);
    // Without a timeout the deadline is empty and the connection keeps waiting without limit.
    if (deadline) {
        if (zumErr::Err err = conn->SetDeadline(deadline)) {
            conn->Close();
            resp.Err = RpcNetworkErr(
                "gtf6qsh2w5 [zumRpcGoClientPv4.sendRequestTcp] conn1.SetDeadline " + err->Text());
            return;
        }
    }
    auto stream = zumCryptoEncryptV3::PoolGetSymmetryConnWithBlock(conn, c.block);
    IoResult written = stream->Write(request);
    if (written.err) {
        zumCryptoEncryptV3::PoolPutSymmetryConnAndClose(std::move(stream));
        resp.Err = RpcNetworkErr("cms7xb7fzy [zumRpcGoClientPv4.sendRequestTcp] write " +
                                 written.err->Text());
        return;
    }
    std::string& answer = *resp.Bw2;
    zumErr::Err readErr = detail::ReadLengthPrefixed(*stream, answer);
    zumCryptoEncryptV3::PoolPutSymmetryConnAndClose(std::move(stream));
    // A closed context wins over everything read so far, even over a complete answer.
    if (ctx && ctx->IsClosed()) {
        resp.Err = RpcNetworkErr("use of closed network connection fj6dq4ffhu");
        return;
    }
    if (readErr) {
        resp.Err = RpcNetworkErr("rmgdfdcdx7 [zumRpcGoClientPv4.sendRequestTcp] taruqrbpyt read " +
                                 readErr->Text());
        return;
    }
    // The request buffer is free again and takes an inflated answer.
    DecodedResponse decoded = DecodeResponse(Transport::Tcp, answer, *resp.Bw1);
    resp.OutBuf = decoded.Body;
    resp.Err = std::move(decoded.Err);
}

// Sends one datagram and waits for one, with no second try: a lost packet is noticed only when the
// deadline ends the read. Failures are plain zumErr::Error here, not RpcErr as over TCP.
void SendRequestUdp(const Client& c, Deadline deadline, ClientContext* ctx,
                    ClientHandlerResponse& resp) {
    DialResult dialed = DialFor(c, "udp", deadline, ctx);
    if (dialed.err) {
        resp.Err = zumErr::Error("[zumRpcGoClientPv4.sendRequestUdp] c.req.Diale " +
                                 dialed.err->Text() + " addr:[" + c.req.RemoteAddr + "]");
        return;
    }
    std::shared_ptr<NetConn> conn = dialed.conn;
    RegisterCloseHook(ctx, conn);
    conn->SetDeadline(deadline);  // a failure here shows up as the read's failure

    std::string datagram;
    // EncryptV3 returns the datagram itself, so its failure comes as an exception; it is turned
    // into an error here so that the connection is still closed and the response keeps its
    // buffers.
    if (zumErr::Err err = zumErr::PanicToError(
            [&] { datagram = zumCryptoEncryptV3::EncryptV3(c.psk, *resp.Bw1); })) {
        conn->Close();
        resp.Err = err;
        return;
    }
    if (datagram.size() > kMaxUdpRequest) {
        conn->Close();
        resp.Err = zumErr::Error("Message too long (code=pwf5nh5rm3)");
        return;
    }
    IoResult written = conn->Write(datagram);
    if (written.err) {
        conn->Close();
        resp.Err = zumErr::Error("[zumRpcGoClientPv4.sendRequestUdp] write " + written.err->Text());
        return;
    }
    // The encrypted copy in datagram has been sent, so the request buffer is free for the answer.
    // Read fills no more than the string's current size, hence the resize before it and the cut to
    // the received length after it.
    std::string& raw = *resp.Bw1;
    raw.resize(kUdpReadSize);
    IoResult got = conn->Read(raw);
    raw.resize(got.n);
    conn->Close();
    if (ctx && ctx->IsClosed()) {
        resp.Err = zumErr::Error("use of closed network connection");
        return;
    }
    if (got.err) {
        resp.Err = zumErr::Error("[zumRpcGoClientPv4.sendRequestUdp] Read " + got.err->Text());
        return;
    }
    std::string& plain = *resp.Bw2;
    if (zumErr::Err err = zumCryptoEncryptV3::DecryptV3(c.psk, raw, plain)) {
        resp.Err = zumErr::Error("[zumRpcGoClientPv4.sendRequestUdp] DecryptV3 " + err->Text());
        return;
    }
    // Once decrypted, raw is no longer needed and becomes the scratch space for decompression.
    DecodedResponse decoded = DecodeResponse(Transport::Udp, plain, raw);
    resp.OutBuf = decoded.Body;
    resp.Err = std::move(decoded.Err);
}

ClientHandlerResponse Call(const Client& c, std::string_view apiName, std::string_view body,
                           ClientContext* ctx) {
    ClientHandlerResponse resp;
    // Taken before the first check, so a refused call also returns a response that ReleaseObject
    // can handle.
    resp.Bw1 = detail::GetBuffer();
    resp.Bw2 = detail::GetBuffer();
    if (apiName.size() > kMaxApiName) {
        resp.Err = zumErr::Error("len(apiName)>255");
        return resp;
    }
    Deadline deadline;
    // One point in time, fixed before the dial, bounds dialing, writing and reading together.
    if (c.req.Timeout.count() > 0) deadline = Clock::now() + c.req.Timeout;

    // Name length, name, body: "ab" with body "xyz" becomes 02 'a' 'b' 'x' 'y' 'z'.
    std::string& frame = *resp.Bw2;
    frame.push_back(char(apiName.size()));
    frame.append(apiName);
    frame.append(body);
    std::string& request = *resp.Bw1;
    // A datagram marks its own end, so only the TCP stream needs a length.
    if (!c.req.SendUdpOnly) request.assign(4, '\0');  // room for the length prefix
    detail::AppendTryCompress(frame, request);
    frame.clear();

    if (c.req.SendUdpOnly) {
        SendRequestUdp(c, deadline, ctx, resp);
    } else {
        SendRequestTcp(c, deadline, ctx, resp);
    }
    return resp;
}

}  // namespace

// Throws on unusable settings, so a returned handler has a key. PskString takes precedence when
// both key forms are given.
ClientHandler NewClient(NewClientRequest req) {
    auto c = std::make_shared<Client>();
    if (!req.PskString.empty()) {
        c->psk = zumCryptoEncryptV3::Get32PskFromString(req.PskString);
    } else if (req.Psk) {
        c->psk = *req.Psk;
    } else {
        throw zumErr::Error("[zumRpcGoClientPv4.NewClient] c.psk==nil");
    }
    if (req.SendUdpOnly && req.Timeout.count() == 0) {
        throw zumErr::Error(
            "[zumRpcGoClientPv4.NewClient] c.req.Timeout==0 udp协议必须加上超时参数.");
    }
    c->dialer = NewSupportIpv6OnlyDialer(req.Dialer ? req.Dialer : DialFunc(&Dial));
    // The key must be derived before the settings are wiped and moved into the client below.
    c->block = zumCryptoEncryptV3::GetAesBlockFrom32Psk(c->psk);
    // The settings keep no key material beyond the derived key above.
    req.PskString.clear();
    req.Psk.reset();
    c->req = std::move(req);
    // Each copy of the handler shares this one const client, which lives until the last copy is
    // gone.
    return [c = std::shared_ptr<const Client>(std::move(c))](
               std::string_view apiName, std::string_view body, ClientContext* ctx) {
        return Call(*c, apiName, body, ctx);
    };
}

void ReleaseObject(ClientHandlerResponse& resp) {
    // Emptied first, since the buffers may be handed to another call as soon as they are back in
    // the pool.
    resp.OutBuf = {};
    detail::PutBuffer(std::move(resp.Bw1));
    detail::PutBuffer(std::move(resp.Bw2));
}

}  // namespace zumRpcGoClientPv4
