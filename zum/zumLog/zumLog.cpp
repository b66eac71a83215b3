/*
 * Builds each log line in a reused string, stamps it, lets a callback append the values, then
 * hands it to the test sink or to syslog. One mutex covers the clock, the buffer pool, the sink
 * and the write, so lines from different threads come out whole. That mutex is not recursive, so a
 * sink, a test clock or an AppendValue overload must not log.
 */
#include "zumLog/zumLog.h"

#include <syslog.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace zumLog {
namespace {

constexpr size_t kMaxPooledBuffer = 4096;

struct LogState {
    std::mutex mu;  // guards everything below and serialises lines
    std::vector<std::string> pool;
    Sink sink;
    std::function<Clock::time_point()> now;
};

LogState& State() {
    static LogState* state = new LogState();  // never destroyed: logging may run at exit
    return *state;
}

}  // namespace

std::string FormatStamp(Clock::time_point t) {
    using namespace std::chrono;
    // Shifting the time by eight hours and splitting it as if it were UTC gives the UTC+8 wall
    // clock without a time zone database: 20:00 UTC on 2019-01-02 becomes 04:00 on the 3rd.
    auto utc8 = t + hours(8);
    // floor rounds towards the past, so a time before 1970 still gets its own day and a time of
    // day that is not negative.
    auto day = floor<days>(utc8);
    year_month_day ymd{day};
    hh_mm_ss hms{floor<microseconds>(utc8 - day)};
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d%02u%02u%02d%02d%02d.%06lld+08", int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()), int(hms.hours().count()),
                  int(hms.minutes().count()), int(hms.seconds().count()),
                  static_cast<long long>(hms.subseconds().count()));
    return buf;
}

namespace detail {

void AppendValue(std::string& out, std::string_view v) {
    out.append(v);
}
void AppendValue(std::string& out, const zumErr::Error& e) {
    out.append(e.what());
}
void AppendValue(std::string& out, bool v) {
    out.append(v ? "true" : "false");
}
void AppendValue(std::string& out, long long v) {
    out.append(std::to_string(v));
}
void AppendValue(std::string& out, unsigned long long v) {
    out.append(std::to_string(v));
}
void AppendValue(std::string& out, double v) {
    char buf[64];
    // to_chars ignores the locale and gives the shortest text that reads back as the same double;
    // that fits well within 64 bytes.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void WriteLine(const std::function<void(std::string&)>& appendValues) {
    LogState& st = State();
    std::lock_guard lock(st.mu);
    std::string line;
    if (!st.pool.empty()) {
        line = std::move(st.pool.back());
        st.pool.pop_back();
        // Drops the old text but keeps the capacity, which is what the pool is for.
        line.clear();
    }
    line += FormatStamp(st.now ? st.now() : Clock::now());
    line.push_back(' ');
    appendValues(line);
    if (st.sink) {
        st.sink(line);
    } else {
        // The line is passed as an argument, not as the format, so a "%" in a logged value is
        // printed as it is.
        syslog(LOG_NOTICE, "%s", line.c_str());
    }
    // A buffer that grew past the limit is freed here, so one huge line does not hold its memory
    // until exit.
    if (line.capacity() <= kMaxPooledBuffer) st.pool.push_back(std::move(line));
}

}  // namespace detail

void SetSinkForTest(Sink sink) {
    std::lock_guard lock(State().mu);
    State().sink = std::move(sink);
}

void SetClockForTest(std::function<Clock::time_point()> now) {
    std::lock_guard lock(State().mu);
    State().now = std::move(now);
}

}  // namespace zumLog
