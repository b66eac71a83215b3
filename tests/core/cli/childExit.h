// The exit status of a child process the test started, waited for up to a deadline.
#pragma once

#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <thread>

// The status (128 + signal for a killed child), or nothing when it still runs at the deadline.
inline std::optional<int> WaitForChildExit(pid_t pid,
                                           std::chrono::steady_clock::time_point deadline) {
    while (true) {
        int wstatus = 0;
        if (::waitpid(pid, &wstatus, WNOHANG) == pid)
            return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
