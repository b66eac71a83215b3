#include "zumCmd/zumCmd.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern char** environ;

namespace zumCmd {
namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The first executable regular file named `name` in an absolute folder of
// $PATH. Relative entries (also the empty one, meaning ".") are passed over, so
// whatever folder the process happens to be in cannot supply the program.
std::string MustLookPath(const std::string& name) {
    const char* env = std::getenv("PATH");
    std::string_view rest = env ? env : "";
    while (!rest.empty()) {
        size_t colon = rest.find(':');
        std::string_view dir = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (dir.empty() || dir.front() != '/') continue;
        std::string candidate(dir);
        if (candidate.back() != '/') candidate.push_back('/');
        candidate += name;
        if (IsExecutableFile(candidate)) return candidate;
    }
    throw zumErr::Error("exec: \"" + name + "\": executable file not found in $PATH");
}

// posix_spawn attributes: the child starts with no blocked signals and with
// SIGPIPE at its default, whatever this process set for its own threads.
class SpawnAttr {
  public:
    SpawnAttr() {
        ::posix_spawnattr_init(&attr_);
        sigset_t none;
        sigemptyset(&none);
        ::posix_spawnattr_setsigmask(&attr_, &none);
        sigset_t deflt;
        sigemptyset(&deflt);
        sigaddset(&deflt, SIGPIPE);
        ::posix_spawnattr_setsigdefault(&attr_, &deflt);
        ::posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttr() { ::posix_spawnattr_destroy(&attr_); }
    SpawnAttr(const SpawnAttr&) = delete;
    SpawnAttr& operator=(const SpawnAttr&) = delete;
    const posix_spawnattr_t* get() const { return &attr_; }

  private:
    posix_spawnattr_t attr_;
};

void EchoCommandLine(const std::vector<std::string>& args) {
    std::string line = ">";
    for (const auto& a : args) {
        line.push_back(' ');
        line += a;
    }
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stdout);
    // The child writes to the same descriptor; our line must come first.
    std::fflush(stdout);
}

zumErr::Error ExitError(int status) {
    if (WIFSIGNALED(status)) {
        return zumErr::Error(std::string("signal: ") + ::strsignal(WTERMSIG(status)));
    }
    return zumErr::Error("exit status " + std::to_string(WEXITSTATUS(status)));
}

}  // namespace

Cmd CmdSlice(std::vector<std::string> args) {
    if (args.empty()) throw zumErr::Error("[CmdSlice] need the path of the command");
    Cmd cmd;
    cmd.path_ = args.front();
    if (cmd.path_.find('/') == std::string::npos) {
        cmd.lookupErr_ = zumErr::PanicToError([&] { cmd.path_ = MustLookPath(args.front()); });
    }
    cmd.args_ = std::move(args);
    return cmd;
}

zumErr::Err Cmd::Run() const {
    EchoCommandLine(args_);
    if (lookupErr_) return lookupErr_;

    std::vector<char*> argv;
    argv.reserve(args_.size() + 1);
    for (const auto& a : args_)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    SpawnAttr attr;
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, path_.c_str(), nullptr, attr.get(), argv.data(), environ);
    if (rc != 0) return zumErr::SysError("fork/exec " + path_, rc);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return zumErr::SysError("wait " + path_, errno);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
    return ExitError(status);
}

void Cmd::MustRun() const {
    if (auto err = Run()) throw *err;
}

}  // namespace zumCmd
