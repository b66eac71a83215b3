// How long the window's main thread goes without serving its event loop during a scripted walk
// through every screen: a watchdog thread posts a heartbeat to the main thread every 4 ms and
// records how late each is served; a heartbeat later than one frame (16 ms) is a stall, put
// down to the walk's step at the time. Two fresh window processes walk: one from an empty home
// (start screen, the guide's steps and back, the update window with an update offered), one
// with 1,000 stored nodes (the home screen, scrolling the side menu through, the arrow keys up
// the list from the selected node, which is listed last, each node screen with its refresh,
// the pop-ups of the node screen and the menu). Each step that opens a screen or a pop-up is
// also timed from the click to the end of the first paint of what it opens, first time
// included. A report, never a pass or a fail.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "benchFigures.h"
#include "firstPaintTimer.h"
#include "kit/VmShared.h"
#include "menu/VmMenuView.h"
#include "node/VmNodeManagerView.h"
#include "onboarding/BeginningView.h"
#include "popups/VmLicensesView.h"
#include "shell/AppDelegate.h"
#include "shell/VmApplication.h"
#include "shell/VmCoreWiring.h"
#include "shell/VmHomeContainerView.h"
#include "shell/VmMainWindow.h"
#include "store/store.h"
#include "update/VmUpdateManager.h"
#include "update/VmUpdateWindowController.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kBeatEvery = std::chrono::milliseconds(4);
constexpr double kFrameMs = 16;
constexpr int kChildTimeoutMs = 300000;
constexpr int kStoredNodes = 1000;

// Posts heartbeats to the main thread from a thread of its own and keeps, for each step of the
// walk, the latest heartbeat and the number of those later than a frame.
class EventLoopWatchdog {
  public:
    EventLoopWatchdog() : beat_(new QObject) {
        thread_ = std::thread([this] { Run(); });
    }
    ~EventLoopWatchdog() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
        delete beat_;
    }
    // Main thread: names the step that the following stalls belong to.
    void Step(const char* name) {
        std::lock_guard lock(mutex_);
        step_ = name;
    }
    struct StepStalls {
        double LongestMs = 0;
        int Stalls = 0;
    };
    std::map<std::string, StepStalls> Results() {
        std::lock_guard lock(mutex_);
        return results_;
    }

  private:
    void Run() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            const Clock::time_point posted = Clock::now();
            const std::string step = step_;
            served_ = false;
            lock.unlock();
            QMetaObject::invokeMethod(
                beat_,
                [this] {
                    {
                        std::lock_guard served(mutex_);
                        served_ = true;
                    }
                    wake_.notify_all();
                },
                Qt::QueuedConnection);
            lock.lock();
            wake_.wait(lock, [this] { return served_ || stop_; });
            if (!served_) break;
            const double lateMs =
                std::chrono::duration<double, std::milli>(Clock::now() - posted).count();
            StepStalls& seen = results_[step];
            seen.LongestMs = std::max(seen.LongestMs, lateMs);
            if (lateMs > kFrameMs) ++seen.Stalls;
            wake_.wait_for(lock, kBeatEvery, [this] { return stop_; });
        }
    }

    QObject* beat_;  // lives on the main thread; only its queued calls are used
    std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_:
    bool stop_ = false;
    bool served_ = false;
    std::string step_ = "launch";
    std::map<std::string, StepStalls> results_;
    std::thread thread_;  // last: starts once the rest is set up
};

// Names the step, then runs its action under the open timer and reports its time.
void TimedStep(EventLoopWatchdog& watchdog, FirstPaintTimer& timer, const char* step,
               const char* opens, const std::function<void()>& action) {
    watchdog.Step(step);
    const double ms = timer.Measure(opens, action);
    std::fprintf(stderr, "OPENS  %-55s %7.1f ms to the first paint of %s\n", step, ms, opens);
}

template <typename T>
T* Shown() {
    QWidget* window = mainContentView() ? mainContentView()->window() : nullptr;
    if (!window) return nullptr;
    for (T* found : window->findChildren<T*>()) {
        if (found->isVisible()) return found;
    }
    return nullptr;
}

vmBridge::ReleseInfo OfferedUpdate() {
    vmBridge::ReleseInfo info;
    info.NeedUpdate = true;
    info.LatestVersion = "9.9";
    info.LatestReleaseDate = "2026-12-16";
    info.ReleaseNote = "<h3>9.9</h3><ul><li>Faster key reset.</li><li>Fewer clicks.</li></ul>";
    return info;
}

QAbstractButton* ShownButton(const char* name) {
    QWidget* window = mainContentView() ? mainContentView()->window() : nullptr;
    if (!window) return nullptr;
    for (auto* button : window->findChildren<QAbstractButton*>(QLatin1String(name))) {
        if (button->isVisible() && button->isEnabled()) return button;
    }
    return nullptr;
}

void Walk(EventLoopWatchdog& watchdog, bool withNodes) {
    FirstPaintTimer timer;
    if (!withNodes) {
        TimedStep(watchdog, timer, "guide: open step 1", "FirstStepView", [] {
            if (auto* start = Shown<BeginningView>()) start->startButton()->click();
        });
        QTest::qWait(1500);
        const std::pair<const char*, const char*> steps[] = {{"guide: step 2", "SecStepView"},
                                                             {"guide: step 3", "ThirdStepView"}};
        for (const auto& [step, opens] : steps) {
            TimedStep(watchdog, timer, step, opens, [] {
                if (QAbstractButton* next = ShownButton("nextBtn")) next->click();
            });
            QTest::qWait(1000);
        }
        TimedStep(watchdog, timer, "guide: back to the start screen", "BeginningView",
                  [] { showStartScreen(); });
        QTest::qWait(1000);
        // In this walk, which has not started the web engine: the notes are its first start.
        TimedStep(watchdog, timer, "update window (an update offered)", "VmUpdateWindow", [] {
            VmUpdateManager* updates = VmUpdateManager::sharedManager();
            updates->windowVc()->setDownloadLink(OfferedUpdate());
            updates->showUpdate();
        });
        QTest::qWait(1500);
        VmUpdateManager::sharedManager()->windowVc()->dismissUpdateWindow();
        QTest::qWait(300);
        return;
    }
    auto* menu = Shown<VmMenuView>();
    if (!menu) return;
    watchdog.Step("menu: scroll through 1,000 nodes");
    QScrollBar* bar = menu->contentScrollView()->verticalScrollBar();
    for (int value = 0; value <= bar->maximum(); value += bar->pageStep() / 2) {
        bar->setValue(value);
        QTest::qWait(16);
    }
    bar->setValue(0);
    QTest::qWait(300);
    menu->tableView()->setFocus();
    for (int i = 0; i < 10; ++i) {
        TimedStep(watchdog, timer, "menu: arrow keys over the nodes, a node screen each",
                  "VmNodeManagerView", [menu] { QTest::keyClick(menu->tableView(), Qt::Key_Up); });
        QTest::qWait(400);
    }
    TimedStep(watchdog, timer, "node screen: rename pop-up", "VmRenamePopupView", [] {
        if (auto* screen = Shown<VmNodeManagerView>()) screen->renameClick();
    });
    QTest::qWait(800);
    TimedStep(watchdog, timer, "node screen: share pop-up", "VmShareView", [] {
        if (auto* screen = Shown<VmNodeManagerView>()) screen->shareClick();
    });
    QTest::qWait(800);
    TimedStep(watchdog, timer, "node screen: remove confirmation", "VmNoticePopView", [] {
        if (auto* screen = Shown<VmNodeManagerView>()) screen->removeClick();
    });
    QTest::qWait(800);
    TimedStep(watchdog, timer, "menu: licenses", "VmLicensesView",
              [menu] { menu->licenseClick(); });
    QTest::qWait(800);
    // Closed as a user would before the next click: its live web view is no part of that step.
    watchdog.Step("menu: licenses closed");
    if (auto* licenses = Shown<VmLicensesView>()) licenses->removeSelf();
    QTest::qWait(800);
    TimedStep(watchdog, timer, "menu: version update", "VmTips",
              [menu] { menu->updateNewVersionClick(); });
    QTest::qWait(800);
}

int RunChild(int argc, char** argv, bool withNodes) {
    QApplication app(argc, argv);
    EventLoopWatchdog watchdog;
    configureApplicationIdentity();
    wireWindowLayer();
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    if (!QTest::qWaitForWindowExposed(delegate.window())) return 1;
    QTest::qWait(1000);
    Walk(watchdog, withNodes);
    watchdog.Step("end");
    double longestAfterLaunch = 0;
    std::string where = "none";
    for (const auto& [step, seen] : watchdog.Results()) {
        std::fprintf(stderr, "STALLS %-55s longest %7.1f ms, %d over %.0f ms\n", step.c_str(),
                     seen.LongestMs, seen.Stalls, kFrameMs);
        if (step != "launch" && step != "end" && seen.LongestMs > longestAfterLaunch) {
            longestAfterLaunch = seen.LongestMs;
            where = step;
        }
    }
    std::printf("%.3f\n%s\n", longestAfterLaunch, where.c_str());
    return 0;
}

int RunFill() {
    std::vector<store::NodeModel> nodes;
    for (int i = 0; i < kStoredNodes; ++i) {
        const std::string ip =
            "127.31." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
        store::NodeModel n;
        n.ManagerKey = "vmnm://?ip=" + ip + "&k=" + std::string(43, 'K') + std::to_string(i);
        n.NodeKey = "vmvpn://" + ip + ":443?k=" + std::string(64, 'n') + std::to_string(i);
        n.NodeName = "Provider node " + std::to_string(i + 1);
        n.NodeIp = ip;
        n.IsSelected = i == 0;
        n.UpdateTime = "2024-05-01 12:00 (UTC+08:00)";
        n.CreateTime = "2024-04-01 09:30 (UTC+08:00)";
        nodes.push_back(std::move(n));
    }
    return store::SdbSetServers(std::move(nodes)).empty() ? 0 : 1;
}

const char* selfPath = nullptr;

// {longest stall after the launch in ms, its step}, or {-1, ""}.
std::pair<double, std::string> WalkInChild(bool withNodes) {
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
        environment.insert(name, QDir(home.path()).filePath(name));
    QDir().mkpath(QDir(home.path()).filePath("XDG_RUNTIME_DIR"));
    // Nothing of the walk leaves the machine.
    environment.insert("VELMORA_TARGET_DOMAIN", "127.0.0.1:9");
    // The web engine refuses to start as root inside its sandbox; the walk opens web views.
    if (::geteuid() == 0) environment.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (withNodes) {
        QProcess fill;
        fill.setProcessEnvironment(environment);
        fill.start(QString::fromLocal8Bit(selfPath), {QStringLiteral("--fill")});
        if (!fill.waitForFinished(kChildTimeoutMs) || fill.exitCode() != 0) return {-1, ""};
    }
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(selfPath),
                {withNodes ? QStringLiteral("--walk-nodes") : QStringLiteral("--walk-empty")});
    if (!child.waitForFinished(kChildTimeoutMs) || child.exitCode() != 0) {
        child.kill();
        child.waitForFinished(5000);
        return {-1, ""};
    }
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    if (lines.size() < 2) return {-1, ""};
    return {lines[0].toDouble(), lines[1].toStdString()};
}

std::vector<std::pair<double, std::string>> walks;

void BM_WalkLongestStall(benchmark::State& state) {
    for (auto _ : state) {
        const auto [longestMs, step] = WalkInChild(state.range(0) != 0);
        if (longestMs < 0) return state.SkipWithError("the walk did not finish");
        state.SetIterationTime(longestMs / 1e3);
        state.SetLabel(step);
        walks.emplace_back(longestMs, step);
    }
}
BENCHMARK(BM_WalkLongestStall)
    ->ArgName("nodes")
    ->Arg(0)
    ->Arg(kStoredNodes)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--fill") == 0) return RunFill();
    if (argc >= 2 && std::strcmp(argv[1], "--walk-empty") == 0) return RunChild(argc, argv, false);
    if (argc >= 2 && std::strcmp(argv[1], "--walk-nodes") == 0) return RunChild(argc, argv, true);
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        std::puts("bench_mainThreadStalls: DISPLAY is not set; skipped (run it under xvfb-run -a)");
        return 0;
    }
    selfPath = argv[0];
    const int result = benchFigures::RunWithFigures(argc, argv, {});
    const auto worst = std::max_element(walks.begin(), walks.end());
    if (worst != walks.end())
        std::printf(
            "FIGURE longest main-thread stall after the launch, over %zu walks: %.1f ms "
            "(%s; a report, a frame is %.0f ms)\n",
            walks.size(), worst->first, worst->second.c_str(), kFrameMs);
    return result;
}
