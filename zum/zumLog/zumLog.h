// The one log-line writer: a UTC+8 stamp with microseconds, then the values
// joined by single spaces, one line per call, sent to syslog.
#pragma once

#include <chrono>
#include <concepts>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "zumErr/zumErr.h"

namespace zumLog {

using Clock = std::chrono::system_clock;

// "20190102090203.000004+08" for 2019-01-02 01:02:03.000004 UTC.
std::string FormatStamp(Clock::time_point t);

namespace detail {
void AppendValue(std::string& out, std::string_view v);
void AppendValue(std::string& out, const zumErr::Error& e);
void AppendValue(std::string& out, bool v);
void AppendValue(std::string& out, long long v);
void AppendValue(std::string& out, unsigned long long v);
void AppendValue(std::string& out, double v);
// Integers other than bool, which has an overload of its own.
template <typename T>
concept NonBoolIntegral = std::integral<T> && !std::same_as<T, bool>;
template <NonBoolIntegral T>
void AppendValue(std::string& out, T v) {
    if constexpr (std::is_signed_v<T>) {
        AppendValue(out, static_cast<long long>(v));
    } else {
        AppendValue(out, static_cast<unsigned long long>(v));
    }
}
inline void AppendValue(std::string& out, const char* v) {
    AppendValue(out, std::string_view(v ? v : ""));
}
inline void AppendValue(std::string& out, const std::string& v) {
    AppendValue(out, std::string_view(v));
}
inline void AppendValue(std::string& out, const zumErr::Err& e) {
    if (e) {
        AppendValue(out, *e);
    } else {
        AppendValue(out, std::string_view("<nil>"));
    }
}

// Formats under the process-wide log lock and hands the line to the sink.
void WriteLine(const std::function<void(std::string&)>& appendValues);
}  // namespace detail

template <typename... Values>
void Log(const Values&... values) {
    detail::WriteLine([&](std::string& line) {
        bool first = true;
        auto one = [&](const auto& v) {
            if (!first) line.push_back(' ');
            first = false;
            detail::AppendValue(line, v);
        };
        (one(values), ...);
    });
}

// Tests replace the system log to read what was written; nullptr restores syslog.
using Sink = std::function<void(std::string_view line)>;
void SetSinkForTest(Sink sink);
// Tests fix the clock; nullptr restores the system clock.
void SetClockForTest(std::function<Clock::time_point()> now);

}  // namespace zumLog
