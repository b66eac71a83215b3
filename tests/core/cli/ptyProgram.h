// A program run on a pseudo-terminal, as a person at a terminal runs it: what
// it prints is read from the terminal's other end (so an echo of what is typed
// would show up there), and every wait is bounded.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "childExit.h"

class PtyProgram {
  public:
    PtyProgram(std::vector<std::string> argv, std::vector<std::string> env) {
        std::vector<char*> args = Pointers(argv);
        std::vector<char*> envp = Pointers(env);
        pid_ = ::forkpty(&terminal_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            ::execve(args[0], args.data(), envp.data());
            ::_exit(127);
        }
    }
    ~PtyProgram() {
        if (!status_ && pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (terminal_ >= 0) ::close(terminal_);
    }
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    bool Started() const { return pid_ > 0; }

    // Reads until the text has been printed since the last wait, or `within` passed.
    bool WaitFor(const std::string& text,
                 std::chrono::milliseconds within = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + within;
        for (;;) {
            size_t at = seen_.find(text, searchFrom_);
            if (at != std::string::npos) {
                searchFrom_ = at + text.size();
                return true;
            }
            if (!ReadSome(deadline)) return false;
        }
    }

    void Type(const std::string& text) {
        for (size_t done = 0; done < text.size();) {
            ssize_t n = ::write(terminal_, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            done += size_t(n);
        }
    }

    // Reads to the end and gives the exit status, or nothing when it still runs after `within`.
    std::optional<int> Finish(std::chrono::milliseconds within = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (ReadSome(deadline)) {
        }
        if (!status_) status_ = WaitForChildExit(pid_, deadline);
        return status_;
    }

    // Everything the program printed (and the terminal echoed) so far.
    const std::string& Seen() const { return seen_; }

  private:
    // False at the end of the output (the program closed the terminal) or at the deadline.
    bool ReadSome(std::chrono::steady_clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{terminal_, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) return false;
        char buffer[4096];
        ssize_t n = ::read(terminal_, buffer, sizeof buffer);
        if (n <= 0) return false;  // EIO once the program's side is closed
        seen_.append(buffer, size_t(n));
        return true;
    }

    static std::vector<char*> Pointers(std::vector<std::string>& texts) {
        std::vector<char*> pointers;
        for (std::string& text : texts)
            pointers.push_back(text.data());
        pointers.push_back(nullptr);
        return pointers;
    }

    int terminal_ = -1;
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string seen_;
    size_t searchFrom_ = 0;
};
