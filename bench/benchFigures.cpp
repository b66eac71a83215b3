/*
 * Runs the selected benchmarks once, keeps their times while they are being displayed, and then
 * prints how pairs of them compare. Every finished run goes through the recording reporter, which
 * converts its times to nanoseconds and files them under the benchmark's run name. After the runs,
 * each figure looks its medians up by that name, so a figure's names must match the run names
 * exactly. A figure with a missing time is left out without a message.
 */
#include "benchFigures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>

namespace benchFigures {
namespace {

struct Times {
    double RealNs = 0;
    double CpuNs = 0;
    double Of(Clock c) const { return c == Clock::Real ? RealNs : CpuNs; }
};

Times TimesOf(const benchmark::BenchmarkReporter::Run& run) {
    // The adjusted times come in the benchmark's own unit, so two sides with different units must
    // be brought to one: for milliseconds the multiplier is 1e3, giving 1e6 ns per unit.
    double toNs = 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
    return {run.GetAdjustedRealTime() * toNs, run.GetAdjustedCPUTime() * toNs};
}

// Needs at least one value: an empty vector would index before its start. {4, 1, 3} gives 3, and
// {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

// Passes every report on to the display reporter and keeps the times: the
// library's median aggregate when there is one, else each repetition's.
class RecordingReporter : public benchmark::BenchmarkReporter {
  public:
    explicit RecordingReporter(benchmark::BenchmarkReporter* display) : display_(display) {}

    bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // A failed run has no usable time; it is still displayed below.
            if (run.error_occurred) continue;
            std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Iteration) {
                repetitions_[name].push_back(TimesOf(run));
            } else if (run.aggregate_name == "median") {
                medians_[name] = TimesOf(run);
            }
        }
        display_->ReportRuns(runs);
    }
    void Finalize() override { display_->Finalize(); }

    std::optional<double> MedianNs(const std::string& name, Clock clock) const {
        if (auto it = medians_.find(name); it != medians_.end()) return it->second.Of(clock);
        auto it = repetitions_.find(name);
        if (it == repetitions_.end()) return std::nullopt;
        std::vector<double> v;
        for (const Times& t : it->second)
            v.push_back(t.Of(clock));
        // Never empty here, since an entry in repetitions_ is created only together with its first
        // time.
        return Median(std::move(v));
    }

  private:
    benchmark::BenchmarkReporter* display_;
    std::map<std::string, Times> medians_;
    std::map<std::string, std::vector<Times>> repetitions_;
};

std::string FigureLine(const Figure& f, double measuredNs, double baselineNs, double deductedNs) {
    bool time = f.Kind == Bound::TimeAtMost;
    // Throughput turns the fraction over, so that larger is better: 200 ns against a baseline of
    // 100 ns is a time ratio of 2.0 but a throughput ratio of 0.5.
    double ratio = time ? measuredNs / baselineNs : baselineNs / measuredNs;
    bool met = time ? ratio <= f.Limit : ratio >= f.Limit;
    std::string deducted;
    if (!f.Deducted.empty()) {
        char part[256];
        std::snprintf(part, sizeof part, " (%s's %.1f ns taken off)", f.Deducted.c_str(),
                      deductedNs);
        deducted = part;
    }
    char line[768];
    std::snprintf(line, sizeof line,
                  "FIGURE %s: median %s time measured %.1f ns%s, baseline %.1f ns, %s ratio %.3f "
                  "(bound %s %.2f): %s",
                  f.Name.c_str(), f.Timer == Clock::Real ? "real" : "CPU", measuredNs,
                  deducted.c_str(), baselineNs, time ? "time" : "throughput", ratio,
                  time ? "<=" : ">=", f.Limit, met ? "met" : "MISSED");
    return line;
}

}  // namespace

int RunWithFigures(int argc, char** argv, const std::vector<Figure>& figures) {
    // Another output format keeps standard output machine-readable.
    bool console = true;
    // Must come before Initialize, which removes the flags it recognizes from argv.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0)
            console = std::strcmp(argv[i] + 19, "console") == 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RecordingReporter reporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::ostream& out = console ? std::cout : std::cerr;
    for (const Figure& f : figures) {
        std::optional<double> measured = reporter.MedianNs(f.Measured, f.Timer);
        std::optional<double> baseline = reporter.MedianNs(f.Baseline, f.Timer);
        // No deduction counts as zero, while a named one that did not run stays empty and drops
        // the figure.
        std::optional<double> deducted =
            f.Deducted.empty() ? 0.0 : reporter.MedianNs(f.Deducted, f.Timer);
        if (measured && baseline && deducted) {
            // The deduction is taken from the whole time before dividing: (5000 - 1000) / 100
            // items is 40 ns each.
            out << FigureLine(f, (*measured - *deducted) / f.MeasuredItems,
                              *baseline / f.BaselineItems, *deducted)
                << "\n";
        }
    }
    return 0;
}

}  // namespace benchFigures
