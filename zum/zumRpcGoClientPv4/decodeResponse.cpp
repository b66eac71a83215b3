/*
 * Turns a decrypted answer into a body or an error. Both transports share one layout, a compressed
 * frame whose first byte is the status, and differ in the kind of error they produce. The body is
 * a view, so answer and scratch must stay unchanged while it is in use.
 */
#include <string>

#include "tryCompress.h"
#include "zumRpcGoClientPv4/zumRpcGoClientPv4.h"

namespace zumRpcGoClientPv4 {
namespace {

constexpr uint8_t kStatusError = 1;
constexpr uint8_t kStatusOk = 2;

DecodedResponse Tcp(std::string_view answer, std::string& scratch) {
    auto network = [](std::string text) {
        return DecodedResponse{{}, zumErr::RpcErr("", std::move(text))};
    };
    if (answer.empty()) {
        return network("drbz6yv5w6 [zumRpcGoClientPv4.sendRequestTcp] len(outByte)==0");
    }
    std::string_view frame;
    if (zumErr::Err err = detail::Uncompress(answer, scratch, frame)) {
        return network(
            "mghgsrhqf5 [zumRpcGoClientPv4.sendRequestTcp] zumTryCompress.Uncompress fail " +
            err->Text());
    }
    // Must come before frame[0] is read. A frame holding only the status byte is valid and gives
    // an empty body or error text.
    if (frame.empty()) return network("[zumRpcGoClientPv4.sendRequestTcp] len(frame)==0");
    uint8_t status = uint8_t(frame[0]);
    // 02 'o' 'k' gives the body "ok"; 01 'n' 'o' gives a server error "no".
    if (status == kStatusOk) return {frame.substr(1), std::nullopt};
    if (status == kStatusError) return {{}, zumErr::RpcErr(std::string(frame.substr(1)), "")};
    return network("[zumRpcGoClientPv4.sendRequestTcp] protocol error 1 " + std::to_string(status));
}

DecodedResponse Udp(std::string_view plain, std::string& scratch) {
    auto fail = [](std::string text) { return DecodedResponse{{}, zumErr::Error(text)}; };
    if (plain.empty()) return fail("[zumRpcGoClientPv4.sendRequestUdp] len(outData2)==0");
    std::string_view frame;
    if (zumErr::Err err = detail::Uncompress(plain, scratch, frame)) {
        return fail("[zumRpcGoClientPv4.sendRequestUdp] zumTryCompress.Uncompress fail " +
                    err->Text());
    }
    if (frame.empty()) return fail("[zumRpcGoClientPv4.sendRequestUdp] len(frame)==0");
    // The cast keeps the byte unsigned, so an unknown status C8 is reported as 200, not -56.
    uint8_t status = uint8_t(frame[0]);
    if (status == kStatusOk) return {frame.substr(1), std::nullopt};
    // The server's text becomes the whole message, with no prefix to tell where it came from.
    if (status == kStatusError) return fail(std::string(frame.substr(1)));
    return fail("[zumRpcGoClientPv4.sendRequestUdp] protocol error 1 " + std::to_string(status));
}

}  // namespace

DecodedResponse DecodeResponse(Transport transport, std::string_view answer, std::string& scratch) {
    return transport == Transport::Tcp ? Tcp(answer, scratch) : Udp(answer, scratch);
}

}  // namespace zumRpcGoClientPv4
