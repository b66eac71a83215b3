/*
 * Wraps a frame in a flagged envelope, deflated when that makes it smaller, and unwraps envelopes
 * under a cap on the inflated size. Both directions borrow a zlib stream through a Pooled guard,
 * which takes it from a static StreamPool and gives it back on every way out of the scope. Deflate
 * and inflate have separate pools, each with its own lock, so calls on different buffers can run
 * at the same time.
 */
#include "tryCompress.h"

#include <zlib.h>

#include <climits>
#include <memory>
#include <mutex>
#include <vector>

namespace zumRpcGoClientPv4::detail {
namespace {

// Also keeps frame.size() - 1, the output room in AppendTryCompress, above zero.
constexpr size_t kMinCompressLen = 33;
constexpr int kLevel = 4;
// A hostile peer's few kilobytes could otherwise inflate to gigabytes.
constexpr size_t kMaxInflated = 64 << 20;

// zlib streams kept for reuse: setting one up costs more than a small frame.
template <bool kDeflate>
class StreamPool {
  public:
    ~StreamPool() {
        for (z_stream* z : free_)
            end(z);
    }
    z_stream* Get() {
        {
            std::lock_guard lock(mu_);
            if (!free_.empty()) {
                z_stream* z = free_.back();
                free_.pop_back();
                return z;
            }
        }
        // The zeroed struct has null zalloc, zfree and opaque, which makes zlib use its default
        // allocator. Window bits of -15 select raw DEFLATE without a zlib header or checksum, so
        // both directions must keep the minus sign.
        auto z = std::make_unique<z_stream>();
        int rc = kDeflate ? deflateInit2(z.get(), kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY)
                          : inflateInit2(z.get(), -15);
        return rc == Z_OK ? z.release() : nullptr;
    }
    void Put(z_stream* z) {
        if (!z) return;
        // A reset keeps the stream's memory and settings but clears its progress and total_out, so
        // a stream left midway or stopped by corrupt input can serve again. One that fails to
        // reset, or finds 16 already waiting, is destroyed outside the lock.
        if ((kDeflate ? deflateReset(z) : inflateReset(z)) == Z_OK) {
            std::lock_guard lock(mu_);
            if (free_.size() < kMaxFree) {
                free_.push_back(z);
                return;
            }
        }
        end(z);
    }

  private:
    static void end(z_stream* z) {
        if (kDeflate) {
            deflateEnd(z);
        } else {
            inflateEnd(z);
        }
        delete z;
    }
    static constexpr size_t kMaxFree = 16;
    std::mutex mu_;  // guards free_
    std::vector<z_stream*> free_;
};

template <bool kDeflate>
struct Pooled {
    static StreamPool<kDeflate>& Pool() {
        static StreamPool<kDeflate> pool;
        return pool;
    }
    Pooled() : z(Pool().Get()) {}
    ~Pooled() { Pool().Put(z); }
    Pooled(const Pooled&) = delete;
    Pooled& operator=(const Pooled&) = delete;
    z_stream* z;
};

Bytef* Bytes(std::string_view s) {
    return reinterpret_cast<Bytef*>(const_cast<char*>(s.data()));
}

}  // namespace

// frame must not view into out, because resizing out may move the bytes it points at.
void AppendTryCompress(std::string_view frame, std::string& out) {
    size_t start = out.size();
    if (frame.size() >= kMinCompressLen && frame.size() <= UINT_MAX) {
        Pooled<true> d;
        if (d.z) {
            // Room for one byte less than the frame: a result that does not fit is no gain.
            out.resize(start + frame.size());
            out[start] = 1;
            d.z->next_in = Bytes(frame);
            d.z->avail_in = uInt(frame.size());
            d.z->next_out = reinterpret_cast<Bytef*>(out.data() + start + 1);
            d.z->avail_out = uInt(frame.size() - 1);
            // Anything but Z_STREAM_END means the output did not fit. A 100-byte frame gets 99
            // bytes of room, so a deflated envelope takes at most 100 bytes against 101 for a
            // stored one.
            if (deflate(d.z, Z_FINISH) == Z_STREAM_END) {
                out.resize(start + 1 + d.z->total_out);
                return;
            }
            out.resize(start);
        }
    }
    out.push_back(0);
    out.append(frame);
}

// envelope must not view into scratch, which is cleared and resized here. On an error frame keeps
// its old value.
zumErr::Err Uncompress(std::string_view envelope, std::string& scratch, std::string_view& frame) {
    if (envelope.empty()) return zumErr::Error("[uncopressV2] len(inData)==0");
    uint8_t flag = uint8_t(envelope[0]);
    std::string_view data = envelope.substr(1);
    if (flag == 0) {
        frame = data;
        return std::nullopt;
    }
    if (flag != 1) return zumErr::Error("[uncopressV2] unknown flag " + std::to_string(flag));
    if (data.size() > UINT_MAX) return zumErr::Error("[uncopressV2] input too large");

    Pooled<false> inf;
    if (!inf.z) return zumErr::Error("[uncopressV2] inflateInit failed");
    scratch.clear();
    inf.z->next_in = Bytes(data);
    inf.z->avail_in = uInt(data.size());
    while (true) {
        size_t have = scratch.size();
        // The first step is 4096 bytes, then the total doubles to 8192, 16384 and so on until the
        // cap trims the step.
        size_t room = std::max<size_t>(4096, have);
        if (have + room > kMaxInflated) room = kMaxInflated - have;
        if (room == 0) return zumErr::Error("[uncopressV2] inflated frame too large");
        scratch.resize(have + room);
        inf.z->next_out = reinterpret_cast<Bytef*>(scratch.data() + have);
        inf.z->avail_out = uInt(room);
        int rc = inflate(inf.z, Z_NO_FLUSH);
        scratch.resize(have + room - inf.z->avail_out);
        if (rc == Z_STREAM_END) break;
        // Every round offers fresh output room, so a lack of progress with no input left means the
        // stream was cut short.
        if (rc == Z_BUF_ERROR && inf.z->avail_in == 0) {
            return zumErr::Error("[uncopressV2] unexpected EOF");
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            return zumErr::Error(std::string("[uncopressV2] flate: corrupt input ") +
                                 (inf.z->msg ? inf.z->msg : ""));
        }
    }
    frame = scratch;
    return std::nullopt;
}

}  // namespace zumRpcGoClientPv4::detail
