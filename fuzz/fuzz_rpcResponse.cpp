// The Pv4 answer path on hostile bytes: the length-prefixed read (delivered
// in pieces of a size the input picks), then envelope and frame decoding for
// both transports. Any input must give an answer or an error text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "zumRpcGoClientPv4/lengthPrefixed.h"
#include "zumRpcGoClientPv4/zumRpcGoClientPv4.h"

namespace {

class BytesConn : public zumCryptoEncryptV3::Conn {
  public:
    BytesConn(std::string_view bytes, size_t chunk) : bytes_(bytes), chunk_(chunk) {}
    zumCryptoEncryptV3::IoResult Read(std::span<char> buf) override {
        if (bytes_.empty()) return {0, zumCryptoEncryptV3::EofError()};
        size_t n = std::min({buf.size(), chunk_, bytes_.size()});
        std::copy_n(bytes_.data(), n, buf.data());
        bytes_.remove_prefix(n);
        return {n, std::nullopt};
    }
    zumCryptoEncryptV3::IoResult Write(std::string_view) override { return {}; }
    zumErr::Err Close() override { return std::nullopt; }

  private:
    std::string_view bytes_;
    size_t chunk_;
};

void Check(const zumRpcGoClientPv4::DecodedResponse& d, std::string_view answer,
           const std::string& scratch) {
    // A body lies inside the answer or the inflated scratch, never elsewhere.
    if (d.Err || d.Body.empty()) return;
    auto inside = [&](std::string_view whole) {
        return d.Body.data() >= whole.data() &&
               d.Body.data() + d.Body.size() <= whole.data() + whole.size();
    };
    if (!inside(answer) && !inside(scratch)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t chunk = size_t(data[0]) + 1;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    using zumRpcGoClientPv4::DecodeResponse;
    using zumRpcGoClientPv4::Transport;

    BytesConn conn(rest, chunk);
    std::string answer;
    if (!zumRpcGoClientPv4::detail::ReadLengthPrefixed(conn, answer)) {
        std::string scratch;
        Check(DecodeResponse(Transport::Tcp, answer, scratch), answer, scratch);
    }
    for (Transport t : {Transport::Tcp, Transport::Udp}) {
        std::string scratch;
        Check(DecodeResponse(t, rest, scratch), rest, scratch);
    }
    return 0;
}
