// A storage failure in an operation on a background thread, while the main
// thread reads the node list over and over as the window does on every click.
// The window's alert handler called from a background thread waits until the
// main thread has shown the alert, so the core must not call it while it holds
// a lock the main thread's next read waits for.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "VelmoraBridge.h"
#include "core/store/childProcess.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;

const std::string kSentence =
    "Something went wrong with disk storage. Please try to fix this hard disk problem reopen the "
    "app.";

// The window's handler in miniature: on the main thread it shows the alert at
// once; from another thread it asks the main thread and waits until the alert
// was shown, as a blocking queued call does.
std::thread::id mainThread;
std::mutex alertMu;
std::condition_variable alertShown;
std::deque<std::string> alertsAsked;  // guarded by alertMu
int alertsDone = 0;                   // guarded by alertMu

void WindowAlertHandler(const char* message) {
    if (std::this_thread::get_id() == mainThread) {
        std::fprintf(stderr, "alert:%s\n", message);
        return;
    }
    std::unique_lock lock(alertMu);
    alertsAsked.emplace_back(message);
    const int ticket = alertsDone + int(alertsAsked.size());
    alertShown.wait(lock, [&] { return alertsDone >= ticket; });
}

// The main thread's event loop turn: shows what other threads asked for.
void ShowAskedAlerts() {
    std::lock_guard lock(alertMu);
    for (; !alertsAsked.empty(); alertsAsked.pop_front(), ++alertsDone) {
        std::fprintf(stderr, "alert:%s\n", alertsAsked.front().c_str());
    }
    alertShown.notify_all();
}

vmBridge::NodeModel Node(const std::string& name) {
    vmBridge::NodeModel node;
    node.ManagerKey = "vmnm://?ip=10.1.1.1&k=psk";
    node.NodeKey = "connection-key";
    node.NodeIp = "10.1.1.1";
    node.NodeName = name;
    return node;
}

// In a child: the store is set up with `prepare`, then every file write fails
// from then on, `failing` runs on a background thread and the main thread
// reads the list until the process ends. Status 3: the alert never came.
ChildResult RunFailingBesideListing(const std::function<void()>& prepare,
                                    const std::function<void()>& failing) {
    TempDir home;
    return RunInChild(
        [&] {
            ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
            mainThread = std::this_thread::get_id();
            vmBridge::CreatDb();
            vmBridge::SetDiskAlertHandler(WindowAlertHandler);
            prepare();
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit noFileGrowth{0, 0};
            ::setrlimit(RLIMIT_FSIZE, &noFileGrowth);
            std::thread(failing).detach();
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            while (std::chrono::steady_clock::now() < deadline) {
                vmBridge::GetNodeList();
                ShowAskedAlerts();
                std::this_thread::sleep_for(200us);
            }
            std::_Exit(3);
        },
        15s);
}

struct FailingCase {
    const char* what;
    std::function<void()> prepare;
    std::function<void()> failing;
    const char* errorPart;  // in the alert's text
};

TEST(DiskAlertWhileListing, TheAlertIsShownAndTheProcessEndsWith1) {
    const FailingCase cases[] = {
        // An empty name takes the default name, whose counter write fails.
        {"AddServer with the default name", [] {}, [] { vmBridge::AddServer(Node("")); },
         "sql: REPLACE INTO"},
        {"DeleteNodeByKeyAndAutoSelect",
         [] { ASSERT_EQ(vmBridge::AddServer(Node("kept")).ErrContent, ""); },
         [] { vmBridge::DeleteNodeByKeyAndAutoSelect(Node("").ManagerKey); }, "I/O error"},
    };
    for (const FailingCase& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        ChildResult child = RunFailingBesideListing(c.prepare, c.failing);
        const auto took = std::chrono::steady_clock::now() - started;
        if (!child.exited) {
            ADD_FAILURE() << c.what << ": hung; " << child.stderrText;
            continue;
        }
        EXPECT_EQ(child.status, 1) << c.what << ": " << child.stderrText;
        EXPECT_TRUE(child.stderrText.starts_with("alert:" + kSentence))
            << c.what << ": " << child.stderrText;
        EXPECT_NE(child.stderrText.find(c.errorPart), std::string::npos)
            << c.what << ": " << child.stderrText;
        EXPECT_LT(took, 5s) << c.what;
    }
}

}  // namespace
