// velmora-update-check: the core's update check in a process of its own. It writes the check's
// answer block (as the exported CheckUpdate hands it back) to standard output and ends. Once a
// process has made an HTTPS request, OpenSSL's set-up and the TLS libraries libcurl brings stay
// in it for good: run here, the window that asks keeps none of them.
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>

#include "velmoraCoreExports.h"

int main() {
    // Nobody is left to read the answer once the window that asked has gone.
    const pid_t asker = getppid();
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != asker) return 1;
    std::signal(SIGPIPE, SIG_IGN);
    uint8_t* data = nullptr;
    int64_t size = 0;
    CheckUpdate(&data, &size);
    for (int64_t written = 0; written < size;) {
        const ssize_t n = write(STDOUT_FILENO, data + written, static_cast<size_t>(size - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 1;
        written += n;
    }
    std::free(data);
    return 0;
}
