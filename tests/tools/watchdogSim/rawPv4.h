// Speaks Pv4 to the simulator by hand (sockets, the V3 stream and block,
// zlib), so the tests see its bytes without any client library.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <zlib.h>

#include <stdexcept>
#include <string>

#include "simSocket.h"
#include "support/RawDeflate.h"
#include "zumCryptoEncryptV3/zumCryptoEncryptV3.h"

namespace rawPv4 {

namespace v3 = zumCryptoEncryptV3;
using watchdogSim::detail::Clock;

// The window bits of -15 match those of RawDeflate, so no zlib header is expected. All output must
// fit in 65536 bytes, because Z_FINISH has to reach the end of the stream in this one call; a
// longer text, like a cut or damaged input, ends in the throw.
inline std::string RawInflate(std::string_view in) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) throw std::runtime_error("inflateInit2");
    std::string out(1 << 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    int rc = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    inflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("inflate");
    return out;
}

// The frame is one length byte, the api name, then the body: "RefreshVpnServer" with "{}" gives 1
// + 16 + 2 = 19 bytes, 20 with the flag byte in front. The name must stay under 256 bytes to fit
// its length byte. The caller picks the compression, whatever the size.
inline std::string RequestEnvelope(std::string_view api, std::string_view body, bool compress) {
    std::string frame = std::string(1, char(api.size())) + std::string(api) + std::string(body);
    return compress ? "\x01" + RawDeflate(frame, 9) : std::string(1, '\0') + frame;
}

// The answer frame (status byte + body) out of an envelope.
inline std::string OpenAnswer(std::string_view envelope) {
    if (envelope.empty()) throw std::runtime_error("empty envelope");
    // Only a flag of 1 means compressed; any other first byte is dropped and the rest taken as it
    // is.
    if (envelope[0] == 1) return RawInflate(envelope.substr(1));
    return std::string(envelope.substr(1));
}

inline std::string LengthPrefixed(std::string_view data) {
    // Low byte first: a size of 300 (0x012C) goes out as 2C 01 00 00.
    uint32_t n = uint32_t(data.size());
    return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)} + std::string(data);
}

// len is set to the size of the family that parsed, which connect and sendto need, and is left
// alone when this throws.
inline sockaddr_storage Address(const std::string& ip, uint16_t port, socklen_t& len) {
    sockaddr_storage ss{};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&ss);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&ss);
    if (inet_pton(AF_INET, ip.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        len = sizeof *v4;
    } else if (inet_pton(AF_INET6, ip.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        len = sizeof *v6;
    } else {
        throw std::runtime_error("bad ip " + ip);
    }
    return ss;
}

inline zumErr::Err ReadExact(v3::Conn& conn, std::span<char> buf) {
    size_t got = 0;
    while (got < buf.size()) {
        v3::IoResult r = conn.Read(buf.subspan(got));
        got += r.n;
        // An error that comes along with the last wanted bytes is ignored, since the buffer is
        // full by then.
        if (got < buf.size() && r.err) return r.err;
    }
    return std::nullopt;
}

// What came back over one TCP call: the length prefix and the bytes after
// it, or the error that ended the read.
struct TcpAnswer {
    // When the body read fails, length and the resized envelope are already set, so check err
    // before using them.
    zumErr::Err err;
    uint32_t length = 0;
    std::string envelope;
};

// One call with a wait of at most `wait` for the answer.
inline TcpAnswer CallTcp(const std::string& ip, uint16_t port, const std::string& psk,
                         std::string_view envelope,
                         std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    socklen_t len = 0;
    sockaddr_storage ss = Address(ip, port, len);
    // The connect runs while the socket still blocks, so `wait` does not limit it; the deadline is
    // counted from after it.
    watchdogSim::detail::UniqueFd fd(::socket(ss.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&ss), len) != 0) {
        throw std::runtime_error("connect");
    }
    // The deadline of DeadlineConn works on non-blocking sockets only.
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) | O_NONBLOCK);
    static const watchdogSim::detail::StopSignal never;
    auto conn = std::make_shared<watchdogSim::detail::DeadlineConn>(std::move(fd), never,
                                                                    Clock::now() + wait);
    auto stream = v3::PoolGetSymmetryConnWithBlock(
        conn, v3::GetAesBlockFrom32Psk(v3::Get32PskFromString(psk)));
    TcpAnswer out;
    out.err = stream->Write(LengthPrefixed(envelope)).err;
    char prefix[4];
    if (!out.err) out.err = ReadExact(*stream, prefix);
    if (!out.err) {
        // The uint8_t casts stop sign extension where char is signed: a byte of C8 must count as
        // 200, not as FFFFFFC8.
        out.length = uint32_t(uint8_t(prefix[0])) | uint32_t(uint8_t(prefix[1])) << 8 |
                     uint32_t(uint8_t(prefix[2])) << 16 | uint32_t(uint8_t(prefix[3])) << 24;
        out.envelope.resize(out.length);
        out.err = ReadExact(*stream, out.envelope);
    }
    // Reached after failures too, which is why errors are collected in out.err instead of returned
    // early.
    v3::PoolPutSymmetryConnAndClose(std::move(stream));
    return out;
}

// One datagram each way; empty result when nothing came within `wait`.
inline std::optional<std::string> CallUdp(const std::string& ip, uint16_t port,
                                          const std::string& psk, std::string_view envelope,
                                          std::chrono::milliseconds wait) {
    socklen_t len = 0;
    sockaddr_storage ss = Address(ip, port, len);
    watchdogSim::detail::UniqueFd fd(::socket(ss.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    // No length prefix here, as the datagram's own end marks the size. The reply is returned still
    // encrypted, for the caller to open.
    std::string datagram = v3::EncryptV3(v3::Get32PskFromString(psk), envelope);
    ::sendto(fd.Get(), datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&ss), len);
    // 1500 ms becomes 1 s and 500000 us. `wait` must be above zero, because a zero timeout makes
    // recv wait without limit.
    timeval tv{long(wait.count() / 1000), long(wait.count() % 1000) * 1000};
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string buf(4096, '\0');
    ssize_t n = ::recv(fd.Get(), buf.data(), buf.size(), 0);
    // An empty datagram gives an empty string, not nullopt.
    if (n < 0) return std::nullopt;
    buf.resize(size_t(n));
    return buf;
}

}  // namespace rawPv4
