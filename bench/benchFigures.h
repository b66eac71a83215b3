// Ratio figures: each compares the median time of one benchmark with that of
// its baseline from the same run, against the figure's bound. They are
// printed after the runs and never fail the program.
#pragma once

#include <string>
#include <vector>

namespace benchFigures {

enum class Bound {
    TimeAtMost,        // measured time / baseline time <= limit
    ThroughputAtLeast  // baseline time / measured time >= limit (same bytes each)
};

// Work that waits on other threads or sockets is timed by the wall clock;
// single-threaded computing by the process's CPU time, which other programs
// on a busy machine disturb far less.
enum class Clock { Real, Cpu };

struct Figure {
    std::string Name;
    std::string Measured;  // benchmark names as printed, e.g. "BM_EncryptV3/65536"
    std::string Baseline;
    Bound Kind = Bound::TimeAtMost;
    double Limit = 1.0;
    Clock Timer = Clock::Real;
    // How many items each side's time covers: other than 1, the figure
    // compares the cost per item (the growth figures: per stored node).
    double MeasuredItems = 1;
    double BaselineItems = 1;
    // A benchmark whose median is taken off the measured time first: a cost
    // the measured side pays by design and the baseline cannot (a backup's key
    // derivation). Empty: nothing is taken off.
    std::string Deducted = {};
};

// Runs the benchmarks selected on the command line, then prints one line per
// figure whose two benchmarks both ran. Returns main's exit code.
int RunWithFigures(int argc, char** argv, const std::vector<Figure>& figures);

}  // namespace benchFigures
