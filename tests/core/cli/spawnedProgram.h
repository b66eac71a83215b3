// A program run as a child process with posix_spawn: its standard streams come
// from and go to files in a folder, its environment is given whole, and every
// wait for it is bounded.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "childExit.h"
#include "zumFile/zumFile.h"

struct ProgramRun {
    int status = -1;  // the exit status, 128 + the signal for a killed program
    std::string out;
    std::string err;
};

class SpawnedProgram {
  public:
    // Standard input is `input`; output and errors go to ioDir/stdout and ioDir/stderr.
    SpawnedProgram(std::vector<std::string> argv, std::vector<std::string> env,
                   const std::string& ioDir, const std::string& input = "")
        : ioDir_(ioDir) {
        zumFile::MustWriteFile(ioDir_ + "/stdin", input);
        posix_spawn_file_actions_t io;
        posix_spawn_file_actions_init(&io);
        posix_spawn_file_actions_addopen(&io, 0, (ioDir_ + "/stdin").c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&io, 1, (ioDir_ + "/stdout").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&io, 2, (ioDir_ + "/stderr").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> args = Pointers(argv);
        std::vector<char*> envp = Pointers(env);
        if (posix_spawn(&pid_, args[0], &io, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&io);
    }
    ~SpawnedProgram() {
        if (!status_ && pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    SpawnedProgram(const SpawnedProgram&) = delete;
    SpawnedProgram& operator=(const SpawnedProgram&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // The status once the program has ended, or nothing when it still runs after `within`.
    std::optional<int> WaitFor(std::chrono::milliseconds within) {
        const auto deadline = std::chrono::steady_clock::now() + within;
        if (!status_ && pid_ > 0) status_ = WaitForChildExit(pid_, deadline);
        return status_;
    }

    // Waits up to `within` (a program still running then is killed) and collects the output.
    ProgramRun Finish(std::chrono::milliseconds within = std::chrono::minutes(1)) {
        ProgramRun run;
        if (std::optional<int> status = WaitFor(within)) run.status = *status;
        run.out = zumFile::MustReadFile(ioDir_ + "/stdout");
        run.err = zumFile::MustReadFile(ioDir_ + "/stderr");
        return run;
    }

  private:
    static std::vector<char*> Pointers(std::vector<std::string>& texts) {
        std::vector<char*> pointers;
        for (std::string& text : texts)
            pointers.push_back(text.data());
        pointers.push_back(nullptr);
        return pointers;
    }

    std::string ioDir_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};
