/*
 * Decides by substring search whether an error text speaks of a network failure. The marker list
 * is matched with case; the "network is unreachable" test lowers the text first. An empty text
 * matches neither.
 */
#include "zumNet/zumNet.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace zumNet {

bool IsErrorMsgNetwork(std::string_view errMsg) {
    static constexpr std::array<std::string_view, 4> kMarkers = {
        "unreachable",
        "i/o timeout",
        "An established connection was aborted by the software in your host machine",
        "[zumRpcGoClientTcp.sendRequest]",
    };
    return std::any_of(kMarkers.begin(), kMarkers.end(), [&](std::string_view marker) {
        return errMsg.find(marker) != std::string_view::npos;
    });
}

bool ErrorMsgIsNetworkIsUnreachable(std::string_view errMsg) {
    std::string lower(errMsg);
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // above 0x7F would be where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower.find("network is unreachable") != std::string::npos;
}

bool IsNetworkIsUnreachable(const zumErr::Error& err) {
    return ErrorMsgIsNetworkIsUnreachable(err.what());
}

}  // namespace zumNet
