// The watchdog answer path on hostile bytes: the answer after the TCP length
// prefix (envelope, status, body), then both JSON answer decoders on the body;
// or the decoders alone on raw bytes. Any input must give a result or an
// error text, and a failed decode must leave no partial result.
#include <cstddef>
#include <cstdint>
#include <string>

#include "watchdog/watchdogAnswer.h"
#include "zumRpcGoClientPv4/zumRpcGoClientPv4.h"

namespace {

void DecodeBoth(std::string_view body) {
    watchdog::WatchdogKeyResult key = watchdog::DecodeKeyAnswer(body);
    if (key.Err && !key.ConnectKey.empty()) __builtin_trap();
    watchdog::WatchdogPublicResult state = watchdog::DecodePublicStateAnswer(body);
    if (state.Err && state.IsPublic) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        DecodeBoth(rest);
        return 0;
    }
    std::string scratch;
    zumRpcGoClientPv4::DecodedResponse d =
        zumRpcGoClientPv4::DecodeResponse(zumRpcGoClientPv4::Transport::Tcp, rest, scratch);
    if (!d.Err) DecodeBoth(d.Body);
    return 0;
}
