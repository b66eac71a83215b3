// Tells network failures from other failures by the text of the error, so the
// user sees the network panel instead of a message.
#pragma once

#include <string_view>

#include "zumErr/zumErr.h"

namespace zumNet {

bool IsErrorMsgNetwork(std::string_view errMsg);
// Case-insensitive: the dialer's texts differ in case between platforms.
bool ErrorMsgIsNetworkIsUnreachable(std::string_view errMsg);
bool IsNetworkIsUnreachable(const zumErr::Error& err);

}  // namespace zumNet
