// Runs a function in a forked child and collects its exit status and what it
// wrote to standard error. The parent waits at most `bound` (one minute unless
// given), then kills the child.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

struct ChildResult {
    bool exited = false;  // false: killed by a signal or by the time bound
    int status = -1;
    std::string stderrText;
};

inline ChildResult RunInChild(const std::function<void()>& body,
                              std::chrono::milliseconds bound = std::chrono::minutes(1)) {
    ChildResult result;
    int fds[2];
    if (::pipe(fds) != 0) return result;
    pid_t pid = ::fork();
    if (pid < 0) return result;
    if (pid == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], STDERR_FILENO);
        body();
        std::_Exit(0);
    }
    ::close(fds[1]);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    bool timedOut = false;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) continue;
        char buf[4096];
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        result.stderrText.append(buf, size_t(n));
    }
    ::close(fds[0]);
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!timedOut && WIFEXITED(status)) {
        result.exited = true;
        result.status = WEXITSTATUS(status);
    }
    return result;
}
