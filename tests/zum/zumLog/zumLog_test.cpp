/*
 * The tests check the log's line format, its fixed UTC+8 time stamp and its behaviour under many
 * threads. A replaced sink collects the lines in memory, and a replaced clock makes the stamp
 * predictable.
 */
#include "zumLog/zumLog.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

class LogCapture {
  public:
    LogCapture() {
        zumLog::SetSinkForTest([this](std::string_view line) {
            // Logging threads and the reading test share the vector, so both sides take the lock.
            // The line is copied because a string_view does not own its text.
            std::lock_guard lock(mu_);
            lines_.emplace_back(line);
        });
    }
    // Both hooks are global, so they are reset here even when a test set only the sink.
    ~LogCapture() {
        zumLog::SetSinkForTest(nullptr);
        zumLog::SetClockForTest(nullptr);
    }
    std::vector<std::string> Lines() {
        std::lock_guard lock(mu_);
        return lines_;
    }

  private:
    std::mutex mu_;
    std::vector<std::string> lines_;
};

zumLog::Clock::time_point Utc(int y, unsigned mo, unsigned d, int h, int mi, int s, int us) {
    using namespace std::chrono;
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} +
           microseconds{us};
}

}  // namespace

TEST(Log, WritesUtc8StampThenValuesJoinedBySpaces) {
    LogCapture capture;
    zumLog::SetClockForTest([] { return Utc(2019, 1, 2, 1, 2, 3, 4); });
    zumLog::Log(zumErr::Error("error"), "abc", 5);
    ASSERT_EQ(capture.Lines().size(), 1u);
    // 01:02:03 UTC plus eight hours is 09:02:03, and 4 microseconds are padded to six digits.
    EXPECT_EQ(capture.Lines()[0], "20190102090203.000004+08 error abc 5");
}

TEST(Log, StampCrossesMidnightIntoTheNextUtc8Day) {
    EXPECT_EQ(zumLog::FormatStamp(Utc(2020, 12, 31, 16, 0, 0, 999999)), "20210101000000.999999+08");
    // 14 digits, a dot, 6 digits and "+08" make 24 characters, even when the microseconds are
    // zero.
    EXPECT_EQ(zumLog::FormatStamp(Utc(2020, 3, 14, 10, 5, 0, 0)).size(), 24u);
}

TEST(Log, LinesFromManyThreadsNeverInterleave) {
    LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                zumLog::Log("thread", t, std::string(100, 'a' + t));
        });
    }
    for (auto& th : threads)
        th.join();
    auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1600u);
    for (const auto& line : lines) {
        // Each thread fills its line with one letter, so a tail of mixed letters would reveal two
        // lines run together.
        char c = line.back();
        EXPECT_EQ(line.substr(line.size() - 100), std::string(100, c));
    }
}
