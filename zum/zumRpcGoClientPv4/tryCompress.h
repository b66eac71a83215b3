// The try-compress envelope: a flag byte, then the frame as is (0) or as raw
// DEFLATE at level 4 (1).
#pragma once

#include <string>
#include <string_view>

#include "zumErr/zumErr.h"

namespace zumRpcGoClientPv4::detail {

// Appends the envelope of frame to out. Frames of 32 bytes or fewer, and
// frames DEFLATE does not shrink, go as they are.
void AppendTryCompress(std::string_view frame, std::string& out);

// Undoes an envelope. For flag 0 frame views into envelope; for flag 1 the
// frame is inflated into scratch and frame views into scratch.
zumErr::Err Uncompress(std::string_view envelope, std::string& scratch, std::string_view& frame);

}  // namespace zumRpcGoClientPv4::detail
