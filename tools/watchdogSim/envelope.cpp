#include "envelope.h"

#include <zlib.h>

#include <climits>
#include <memory>

namespace watchdogSim::detail {
namespace {

constexpr size_t kCompressAbove = 32;

struct InflateEnd {
    void operator()(z_stream* z) const { inflateEnd(z); }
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
// serving thread keeps one. Resetting it clears its 64 KiB hash table, which
// costs about a quarter of deflating a short answer: it is done once the
// answer is out (PrepareNextSeal), or else before the stream's next use.
class ThreadDeflater {
  public:
    static ThreadDeflater& Get() {
        thread_local ThreadDeflater d;
        return d;
    }
    // A stream ready for a new frame; null when zlib could not make one.
    z_stream* Ready() {
        if (!ok_) return nullptr;
        if (used_) {
            ok_ = deflateReset(&z_) == Z_OK;
            used_ = false;
        }
        return ok_ ? &z_ : nullptr;
    }
    void MarkUsed() { used_ = true; }
    void ResetIfUsed() {
        if (used_) Ready();
    }

  private:
    ThreadDeflater() { ok_ = deflateInit2(&z_, 4, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
    ~ThreadDeflater() {
        if (ok_) deflateEnd(&z_);
    }
    z_stream z_{};
    bool ok_ = false;
    bool used_ = false;
};

// Appends the raw DEFLATE form (level 4) of in to out when it is shorter than
// in; false, with out as it was, when it is not or DEFLATE fails.
bool AppendRawDeflateIfShorter(std::string_view in, std::string& out) {
    ThreadDeflater& d = ThreadDeflater::Get();
    z_stream* z = d.Ready();
    if (!z || in.empty()) return false;
    d.MarkUsed();
    const size_t start = out.size();
    // DEFLATE writes the same bytes however much room it is given. With room
    // for as many bytes as in, every shorter result fits and still leaves
    // room, so that deflate can report the end (a result that fills its room
    // exactly is reported as unfinished).
    out.resize(start + in.size());
    z->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z->avail_in = uInt(in.size());
    z->next_out = reinterpret_cast<Bytef*>(out.data() + start);
    z->avail_out = uInt(in.size());
    if (deflate(z, Z_FINISH) != Z_STREAM_END || z->total_out >= in.size()) {
        out.resize(start);
        return false;
    }
    out.resize(start + z->total_out);
    return true;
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

void AppendSealedEnvelope(std::string_view frame, std::string& out) {
    const size_t start = out.size();
    if (frame.size() > kCompressAbove && frame.size() <= UINT_MAX) {
        out.push_back('\x01');
        if (AppendRawDeflateIfShorter(frame, out)) return;
        out.resize(start);
    }
    out.push_back('\0');
    out.append(frame);
}

std::string SealEnvelope(std::string_view frame) {
    std::string out;
    AppendSealedEnvelope(frame, out);
    return out;
}

void PrepareNextSeal() {
    ThreadDeflater::Get().ResetIfUsed();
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
