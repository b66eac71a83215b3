/*
 * Unwraps incoming envelopes into frames, splits request frames into name and body, and wraps
 * frames to send. A request goes through OpenEnvelope and then ParseRequestFrame; SealEnvelope is
 * the way back. Bad input is returned as an error, while a failed compression falls back to the
 * plain form. Deflating reuses one zlib stream per thread, inflating sets up a fresh one per call.
 */
#include "envelope.h"

#include <zlib.h>

#include <memory>

namespace watchdogSim::detail {
namespace {

constexpr size_t kCompressAbove = 32;

struct InflateEnd {
    void operator()(z_stream* z) const { inflateEnd(z); }
};
struct DeflateReset {
    void operator()(z_stream* z) const { deflateReset(z); }
};

zumErr::Err RawInflate(std::string_view in, std::string& out) {
    z_stream z{};
    // Negative window bits mean raw DEFLATE, without zlib header or checksum; -15 allows the full
    // 32 KiB window.
    if (inflateInit2(&z, -15) != Z_OK) return zumErr::Error("inflateInit2 failed");
    std::unique_ptr<z_stream, InflateEnd> guard(&z);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    out.clear();
    char chunk[16384];
    while (true) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        int rc = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - z.avail_out);
        // Checked after each chunk, so a small input that expands hugely is stopped at most 16384
        // bytes past the limit.
        if (out.size() > kMaxFrameBytes) return zumErr::Error("frame too large");
        if (rc == Z_STREAM_END) return std::nullopt;
        if (rc != Z_OK) return zumErr::Error("bad DEFLATE data");
        // Room left in chunk means inflate() has no output pending; with the input used up too, no
        // further call could advance.
        if (z.avail_in == 0 && z.avail_out != 0) return zumErr::Error("DEFLATE data cut short");
    }
}

// Setting up a stream costs far more than deflating a short answer, so each
// serving thread keeps one and resets it after use.
class ThreadDeflater {
  public:
    static z_stream* Get() {
        thread_local ThreadDeflater d;
        return d.ok_ ? &d.z_ : nullptr;
    }

  private:
    ThreadDeflater() { ok_ = deflateInit2(&z_, 4, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
    ~ThreadDeflater() {
        if (ok_) deflateEnd(&z_);
    }
    z_stream z_{};
    bool ok_ = false;
};

// Empty when DEFLATE fails; the caller then sends the frame as is.
std::string RawDeflateLevel4(std::string_view in) {
    z_stream* z = ThreadDeflater::Get();
    if (!z) return {};
    // Runs on each return, after total_out has been read, and leaves the stream ready for the
    // thread's next frame.
    std::unique_ptr<z_stream, DeflateReset> reset(z);
    // With deflateBound() bytes of room, one Z_FINISH call can complete the stream.
    std::string out(deflateBound(z, uLong(in.size())), '\0');
    z->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z->avail_in = uInt(in.size());
    z->next_out = reinterpret_cast<Bytef*>(out.data());
    z->avail_out = uInt(out.size());
    if (deflate(z, Z_FINISH) != Z_STREAM_END) return {};
    out.resize(z->total_out);
    return out;
}

}  // namespace

zumErr::Err OpenEnvelope(std::string_view envelope, uint8_t& flag, std::string& frame) {
    if (envelope.empty()) return zumErr::Error("empty envelope");
    flag = uint8_t(envelope[0]);
    std::string_view data = envelope.substr(1);
    if (flag == 0) {
        if (data.size() > kMaxFrameBytes) return zumErr::Error("frame too large");
        frame.assign(data);
        return std::nullopt;
    }
    if (flag == 1) return RawInflate(data, frame);
    return zumErr::Error("unknown envelope flag " + std::to_string(flag));
}

std::string SealEnvelope(std::string_view frame) {
    if (frame.size() > kCompressAbove) {
        std::string packed = RawDeflateLevel4(frame);
        if (!packed.empty() && packed.size() < frame.size()) return "\x01" + packed;
    }
    // The count constructor is needed: a "\0" literal would convert to an empty string and lose
    // the flag byte.
    return std::string(1, '\0') + std::string(frame);
}

zumErr::Err ParseRequestFrame(std::string_view frame, RequestFrame& out) {
    if (frame.empty()) return zumErr::Error("empty request frame");
    // Read through uint8_t, since a signed char would turn lengths above 127 negative. For a byte
    // 3 followed by "abcXY", the name is "abc" and the body "XY"; a zero length gives an empty
    // name.
    size_t nameLen = uint8_t(frame[0]);
    if (frame.size() < 1 + nameLen) return zumErr::Error("request frame cut in the API name");
    out.apiName.assign(frame.substr(1, nameLen));
    out.body.assign(frame.substr(1 + nameLen));
    return std::nullopt;
}

}  // namespace watchdogSim::detail
