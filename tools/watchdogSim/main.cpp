// velmora-watchdog-sim: a stand-in for a provider node's watchdog, so the
// application can be tried without a rented server. It prints the server key
// text to paste into the application, then serves until SIGINT or SIGTERM,
// or until the application uninstalls it.
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "watchdogSimCore.h"

namespace {

void Usage() {
    std::cerr << "usage: velmora-watchdog-sim [--address IP] [--port N] [--key KEY]\n"
                 "  --address IP  literal IPv4 or IPv6 address to serve on (default 127.0.0.2)\n"
                 "  --port N      TCP and UDP port (default 9080; the application uses 9080)\n"
                 "  --key KEY     pre-shared key string (default: a new random one)\n";
}

bool ParsePort(const std::string& text, uint16_t& port) {
    char* end = nullptr;
    errno = 0;
    unsigned long v = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || v > 65535) return false;
    port = uint16_t(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string address = "127.0.0.2";
    uint16_t port = 9080;
    std::string key;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--address" && hasValue) {
            address = argv[++i];
        } else if (arg == "--port" && hasValue) {
            if (!ParsePort(argv[++i], port)) {
                Usage();
                return 2;
            }
        } else if (arg == "--key" && hasValue) {
            key = argv[++i];
        } else {
            Usage();
            return 2;
        }
    }

    // Blocked before any thread starts, so only sigtimedwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    watchdogSim::WatchdogSimulator sim(key.empty() ? watchdogSim::NewPskString() : key);
    sim.SetOnRequest([](const watchdogSim::ReceivedRequest& req) {
        std::cerr << (req.Udp ? "udp " : "tcp ") << req.ApiName << "\n";
    });
    if (zumErr::Err err = sim.Start(address, port)) {
        std::cerr << "cannot serve on " << address << " port " << port << ": " << err->Text()
                  << "\n";
        return 1;
    }
    std::cout << sim.ServerKeyText() << std::endl;
    std::cerr << "serving on port " << sim.Port() << "; Ctrl-C stops\n";

    const timespec poll = {0, 200'000'000};
    while (true) {
        int sig = sigtimedwait(&stopSignals, nullptr, &poll);
        if (sig == SIGINT || sig == SIGTERM) break;
        if (sim.UninstallRequested()) {
            std::cerr << "uninstall requested; stopping\n";
            break;
        }
    }
    sim.Stop();
    return 0;
}
