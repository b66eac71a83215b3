// Request and response buffers shared by all calls.
#pragma once

#include "zumRpcGoClientPv4/zumRpcGoClientPv4.h"

namespace zumRpcGoClientPv4::detail {

// An empty buffer, reused when one is free.
Buffer GetBuffer();
// Keeps the buffer for reuse unless it grew too large to hold on to.
void PutBuffer(Buffer buf);

}  // namespace zumRpcGoClientPv4::detail
