// One HTTPS GET on a connection of its own: no proxy, no keep-alive, the
// standard certificate and host-name checks, one deadline for the whole request.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "zumErr/zumErr.h"

namespace update {

// A longer answer is refused, so a hostile server cannot exhaust memory.
inline constexpr size_t kMaxAnswerBytes = size_t(1) << 20;

// The body of the answer whatever its HTTP status; the error on a transport
// failure, a time-out, a failed certificate check or a body over the limit.
// The environment variable VELMORA_CA_FILE names a PEM bundle trusted in
// addition to the system's certificate authorities (staging and tests).
zumErr::Err HttpsGetOnce(const std::string& url, std::chrono::milliseconds timeout,
                         std::string& body);

}  // namespace update
