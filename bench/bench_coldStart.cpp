// Cold start of the application to its first painted frame, and its idle memory, against a
// minimal Qt Widgets program. Each launch is a fresh process with a fresh, empty home folder
// (so the application shows its first-launch screen and never touches the user's data); the
// programs' files are in the page cache after the first launch, so "cold" means a new process,
// not an empty disk cache.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "benchFigures.h"
#include "shell/VmFirstFrameReport.h"
#include "zumFile/uniqueFd.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds kFirstFrameTimeout{60};
constexpr std::chrono::seconds kExitTimeout{10};
// Time for start-up work that runs after the first frame (the update check, timers) to end
// before the memory is read.
constexpr std::chrono::seconds kSettle{2};
// Idle memory the application should stay under, and its bound against the minimal program.
constexpr double kRssAimMegabytes = 80;
constexpr double kRssRatioBound = 1.5;

enum class Program { Minimal, App };

#if defined(VELMORA_APP_PATH) && defined(MINIMAL_QT_WINDOW_PATH)
const char* PathOf(Program p) {
    return p == Program::App ? VELMORA_APP_PATH : MINIMAL_QT_WINDOW_PATH;
}
#else
const char* PathOf(Program) {
    return nullptr;
}
#endif

using zumFile::UniqueFd;

// A folder of its own for one launch: home, the XDG folders and the runtime folder (which holds
// the single-instance socket, so no launch ever finds another one running).
class TempHome {
  public:
    TempHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-cs-XXXXXX");
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempHome() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

std::vector<std::string> ChildEnvironment(const std::string& home, bool quitAfterFrame) {
    static const char* const kReplaced[] = {
        "HOME=",           "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=",
        "XDG_STATE_HOME=", "XDG_RUNTIME_DIR=", "VELMORA_",       "QTWEBENGINE_DISABLE_SANDBOX="};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const char* prefix : kReplaced)
            replaced = replaced || std::strncmp(*e, prefix, std::strlen(prefix)) == 0;
        if (!replaced) env.emplace_back(*e);
    }
    env.push_back("HOME=" + home);
    for (const char* dir : {"CONFIG", "DATA", "CACHE", "STATE"})
        env.push_back(std::string("XDG_") + dir + "_HOME=" + home + "/" + dir);
    env.push_back("XDG_RUNTIME_DIR=" + home);
    env.push_back(std::string("VELMORA_REPORT_FIRST_FRAME=") + (quitAfterFrame ? "quit" : "1"));
    // The update check at launch is refused at once on loopback instead of reaching the network.
    env.push_back("VELMORA_TARGET_DOMAIN=127.0.0.1:9");
    // As the run command does for root, whose web engine refuses its sandbox (the engine is not
    // loaded at launch).
    if (::geteuid() == 0) env.push_back("QTWEBENGINE_DISABLE_SANDBOX=1");
    return env;
}

// One launch of a program, from spawn to its first frame; the process is ended (and waited
// for) when the object goes.
class Launch {
  public:
    Launch(Program program, bool quitAfterFrame) {
        if (home_.Path().empty()) {
            error_ = "cannot create a temporary home folder";
            return;
        }
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) {
            error_ = "pipe failed";
            return;
        }
        UniqueFd writeEnd(out[1]);
        output_.Reset(out[0]);
        stderrPath_ = home_.Path() + "/stderr.log";

        std::vector<std::string> env = ChildEnvironment(home_.Path(), quitAfterFrame);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string path = PathOf(program);
        char* argv[] = {path.data(), nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), 1);
        posix_spawn_file_actions_addopen(&actions, 2, stderrPath_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        started_ = Clock::now();
        int rc = ::posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            pid_ = -1;
            error_ = path + ": " + std::strerror(rc);
        }
    }
    ~Launch() { End(); }
    Launch(const Launch&) = delete;
    Launch& operator=(const Launch&) = delete;

    // Time from the spawn to the first-frame line, or empty with Error() set.
    std::optional<std::chrono::nanoseconds> WaitForFirstFrame() {
        if (pid_ < 0) return std::nullopt;
        const Clock::time_point deadline = started_ + kFirstFrameTimeout;
        std::string seen;
        while (seen.find(kFirstFrameLine) == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd p{output_.Get(), POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) == 0) {
                error_ = "no first frame within " + std::to_string(kFirstFrameTimeout.count()) +
                         " s" + StderrTail();
                return std::nullopt;
            }
            char buf[512];
            ssize_t n = ::read(output_.Get(), buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error_ = "the program ended before its first frame" + StderrTail();
                return std::nullopt;
            }
            seen.append(buf, size_t(n));
        }
        return Clock::now() - started_;
    }

    // Resident memory now, in bytes (VmRSS).
    std::optional<double> RssBytes() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) * 1024;
        }
        return std::nullopt;
    }

    // Waits for a program that quits by itself; ends it when it does not.
    void WaitForExit() {
        if (pid_ < 0) return;
        int status = 0;
        if (!Reap(kExitTimeout, &status)) {
            error_ = "the program did not quit by itself";
        } else if (WIFSIGNALED(status)) {
            error_ = "the program crashed on quitting (signal " + std::to_string(WTERMSIG(status)) +
                     ")" + StderrTail();
        }
        End();
    }

    const std::string& Error() const { return error_; }

  private:
    bool Reap(std::chrono::nanoseconds timeout, int* status = nullptr) {
        const Clock::time_point deadline = Clock::now() + timeout;
        while (::waitpid(pid_, status, WNOHANG) == 0) {
            if (Clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pid_ = -1;
        return true;
    }
    void End() {
        if (pid_ < 0) return;
        ::kill(pid_, SIGTERM);
        if (!Reap(kExitTimeout)) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    std::string StderrTail() const {
        std::ifstream in(stderrPath_);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.size() > 400) text = text.substr(text.size() - 400);
        return text.empty() ? "" : "; its errors: " + text;
    }

    TempHome home_;  // declared first: removed only after the process has ended
    std::string stderrPath_;
    UniqueFd output_;
    pid_t pid_ = -1;
    Clock::time_point started_;
    std::string error_;
};

// Idle memory of each repetition, per program: the figure's medians.
std::map<Program, std::vector<double>>& RssSamples() {
    static std::map<Program, std::vector<double>> samples;
    return samples;
}

void BM_ColdStart(benchmark::State& state, Program program) {
    for (auto _ : state) {
        Launch launch(program, true);
        std::optional<std::chrono::nanoseconds> took = launch.WaitForFirstFrame();
        if (took) launch.WaitForExit();
        if (!launch.Error().empty()) {
            state.SkipWithError(launch.Error().c_str());
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(*took).count());
    }
}

void BM_IdleRss(benchmark::State& state, Program program) {
    for (auto _ : state) {
        Launch launch(program, false);
        std::optional<std::chrono::nanoseconds> took = launch.WaitForFirstFrame();
        if (!took) {
            state.SkipWithError(launch.Error().c_str());
            break;
        }
        std::this_thread::sleep_for(kSettle);
        std::optional<double> rss = launch.RssBytes();
        if (!rss) {
            state.SkipWithError("cannot read VmRSS of the program");
            break;
        }
        // The time shown is the first frame again; the memory is the counter.
        state.SetIterationTime(std::chrono::duration<double>(*took).count());
        state.counters["idle_rss_MB"] = *rss / 1e6;
        RssSamples()[program].push_back(*rss);
    }
}

BENCHMARK_CAPTURE(BM_ColdStart, minimal, Program::Minimal)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ColdStart, app, Program::App)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IdleRss, minimal, Program::Minimal)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IdleRss, app, Program::App)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

std::optional<double> MedianRss(Program program) {
    auto it = RssSamples().find(program);
    if (it == RssSamples().end() || it->second.empty()) return std::nullopt;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

std::string RssFigureLine(double app, double minimal) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "FIGURE idle RSS of the application: median measured %.1f MB, baseline %.1f MB, "
                  "ratio %.2f (bound <= %.2f): %s; measured under %.0f MB: %s",
                  app / 1e6, minimal / 1e6, app / minimal, kRssRatioBound,
                  app / minimal <= kRssRatioBound ? "met" : "MISSED", kRssAimMegabytes,
                  app / 1e6 < kRssAimMegabytes ? "met" : "MISSED");
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    if (!PathOf(Program::App)) {
        std::puts(
            "bench_coldStart: built without the window layer (VELMORA_BUILD_UI=OFF); skipped");
        return 0;
    }
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        std::puts("bench_coldStart: DISPLAY is not set; skipped (run it under xvfb-run -a)");
        return 0;
    }
    bool console = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0)
            console = std::strcmp(argv[i] + 19, "console") == 0;
    }
    int rc = benchFigures::RunWithFigures(
        argc, argv,
        {{.Name = "cold start of the application to its first painted frame",
          .Measured = "BM_ColdStart/app/iterations:1/manual_time",
          .Baseline = "BM_ColdStart/minimal/iterations:1/manual_time",
          .Kind = benchFigures::Bound::TimeAtMost,
          .Limit = 1.5,
          .Timer = benchFigures::Clock::Real}});
    std::optional<double> app = MedianRss(Program::App);
    std::optional<double> minimal = MedianRss(Program::Minimal);
    if (app && minimal) (console ? std::cout : std::cerr) << RssFigureLine(*app, *minimal) << "\n";
    return rc;
}
