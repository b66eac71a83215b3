// CheckUpdateApart: the update check run by velmora-update-check, a process of its own. Once a
// process has made an HTTPS request, OpenSSL's set-up and the TLS libraries libcurl brings stay
// in it for good; the window makes one such check at every launch and keeps none of that.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>

#include "VelmoraBridge.h"
#include "zumFile/zumFile.h"
#include "zumRspLib/zumRspLib.h"

extern char** environ;

namespace vmBridge {
namespace {

constexpr const char* kProgramName = "velmora-update-check";
// Far more than an answer of the largest body the check accepts (1 MiB).
constexpr size_t kMaxAnswerBlock = size_t(16) << 20;

// Beside the running program (the application bundle, a test) or where the package installs
// it; nowhere else, so that only a program installed with this one is ever run.
std::string FindProgram() {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof self) return {};
    const std::string folder = zumFile::Dir(std::string_view(self, length));
    for (const std::string& place :
         {folder + "/" + kProgramName, folder + "/../lib/velmora/" + kProgramName}) {
        if (access(place.c_str(), X_OK) == 0) return place;
    }
    return {};
}

// The answer block it wrote, or nullopt when it could not be started or gave no whole answer.
std::optional<std::string> RunProgram(const std::string& path) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return std::nullopt;
    }
    std::string answer;
    bool tooLong = false;
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = read(out[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (answer.size() + static_cast<size_t>(n) > kMaxAnswerBlock) {
            tooLong = true;
            kill(pid, SIGKILL);
            break;
        }
        answer.append(chunk, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (tooLong || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.empty())
        return std::nullopt;
    return answer;
}

}  // namespace

ReleseInfo CheckUpdateApart() {
    const std::string program = FindProgram();
    if (!program.empty()) {
        if (const std::optional<std::string> answer = RunProgram(program)) {
            zumRspLib::Reader r(reinterpret_cast<const uint8_t*>(answer->data()),
                                static_cast<int64_t>(answer->size()));
            return rsp::ReadRecord<ReleseInfo>(r);
        }
    }
    return CheckUpdate();
}

}  // namespace vmBridge
