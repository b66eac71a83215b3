// Crash rounds: a writer runs in a forked child and reports each write on a
// pipe ("begin ..." before it starts, "ack" once it returned success); the
// parent kills it with SIGKILL after a random time and gets every line the
// child wrote before it died. A line written is never lost: it sits in the
// pipe even when its writer is killed the next instant.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Handed to the writer in the child.
class StepReport {
  public:
    explicit StepReport(int fd) : fd_(fd) {}
    void Begin(const std::string& what) { Line("begin " + what); }
    void Ack() { Line("ack"); }

  private:
    // One write() per line: lines under PIPE_BUF never interleave or tear.
    void Line(const std::string& text) {
        const std::string line = text + "\n";
        if (::write(fd_, line.data(), line.size()) != ssize_t(line.size())) std::_Exit(4);
    }
    int fd_;
};

struct KilledWriter {
    std::vector<std::string> acked;       // the "begin" lines whose write was acknowledged
    std::optional<std::string> inFlight;  // begun, not acknowledged: may or may not be done
    bool killed = false;                  // false: the writer ended by itself first
};

// Runs writer in a child (it should write until it is killed) and kills it
// after killAfter.
inline KilledWriter RunAndKill(const std::function<void(StepReport&)>& writer,
                               std::chrono::microseconds killAfter) {
    KilledWriter result;
    int fds[2];
    if (::pipe(fds) != 0) return result;
    const pid_t pid = ::fork();
    if (pid < 0) return result;
    if (pid == 0) {
        ::close(fds[0]);
        StepReport report(fds[1]);
        writer(report);
        std::_Exit(0);
    }
    ::close(fds[1]);
    std::this_thread::sleep_for(killAfter);
    result.killed = ::kill(pid, SIGKILL) == 0;
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.killed = result.killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;

    // The child is gone: read the pipe to its end.
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        text.append(buf, size_t(n));
    ::close(fds[0]);
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        const std::string line = text.substr(start, end - start);
        if (line.starts_with("begin ")) {
            result.inFlight = line.substr(6);
        } else if (line == "ack" && result.inFlight) {
            result.acked.push_back(*std::move(result.inFlight));
            result.inFlight.reset();
        }
    }
    return result;
}
