// The Pv4 frames as the server sees them: the try-compress envelope (a flag
// byte, then the frame as is or as raw DEFLATE) and the request frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "zumErr/zumErr.h"

namespace watchdogSim::detail {

// Requests larger than this are refused, compressed or not.
constexpr size_t kMaxFrameBytes = 1 << 20;

// Undoes an envelope into frame; flags other than 0 and 1, bad DEFLATE data
// and frames over kMaxFrameBytes are errors.
zumErr::Err OpenEnvelope(std::string_view envelope, uint8_t& flag, std::string& frame);
// Frames over 32 bytes go compressed (level 4) when that makes them shorter.
std::string SealEnvelope(std::string_view frame);
// SealEnvelope's bytes, appended to out.
void AppendSealedEnvelope(std::string_view frame, std::string& out);
// Readies this thread's compressor for its next frame, which a seal would
// otherwise do first: called once an answer is out, so that the next answer
// does not wait for it.
void PrepareNextSeal();

struct RequestFrame {
    std::string apiName;
    std::string body;
};
// Name length byte, name, body.
zumErr::Err ParseRequestFrame(std::string_view frame, RequestFrame& out);

}  // namespace watchdogSim::detail
