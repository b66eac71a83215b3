// The first open of the guide (start card clicked, step 1 painted) in a fresh process, against
// a later open of the same screen in that process, which finds everything loaded. The child
// mode (--child) is the window itself: it clicks the start card after a short look at the start
// screen, as a quick user would, and prints both times.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstring>

#include "benchFigures.h"
#include "firstPaintTimer.h"
#include "kit/VmShared.h"
#include "onboarding/BeginningView.h"
#include "shell/AppDelegate.h"
#include "shell/VmApplication.h"
#include "shell/VmCoreWiring.h"
#include "shell/VmHomeContainerView.h"
#include "shell/VmMainWindow.h"

namespace {

// How long the start screen shows before the click.
constexpr int kLookAtStartMs = 300;
constexpr int kChildTimeoutMs = 60000;

// Microseconds from the click on the start card to the end of step 1's first paint, or -1.
qint64 OpenMicroseconds() {
    BeginningView* start =
        homeContainer() ? qobject_cast<BeginningView*>(homeContainer()->shownView()) : nullptr;
    if (!start) return -1;
    FirstPaintTimer timer;
    const double ms = timer.Measure("FirstStepView", [start] { start->startButton()->click(); });
    return ms < 0 ? -1 : qint64(ms * 1000);
}

int RunChild(int argc, char** argv) {
    QApplication app(argc, argv);
    configureApplicationIdentity();
    wireWindowLayer();
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    if (!QTest::qWaitForWindowExposed(delegate.window())) return 1;
    QTest::qWait(kLookAtStartMs);
    const qint64 first = OpenMicroseconds();
    showStartScreen();
    QTest::qWait(kLookAtStartMs);
    const qint64 later = OpenMicroseconds();
    std::printf("%lld %lld\n", static_cast<long long>(first), static_cast<long long>(later));
    return first < 0 || later < 0 ? 1 : 0;
}

// The per-user caches of the libraries (the media framework's plugin registry, fonts) are kept
// from one launch to the next, as on a user's machine; only their very first launch after an
// install builds them, and main() lets an untimed launch do that.
QTemporaryDir* sharedCache = nullptr;

// One fresh process with an empty home: {first, later} in microseconds, or {-1, -1}.
std::pair<qint64, qint64> MeasureInChild(const char* self) {
    QTemporaryDir home;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
        environment.insert(name, QDir(home.path()).filePath(name));
    environment.insert("XDG_CACHE_HOME", sharedCache->path());
    QDir().mkpath(QDir(home.path()).filePath("XDG_RUNTIME_DIR"));
    // The launch's update check must not leave the machine.
    environment.insert("VELMORA_TARGET_DOMAIN", "127.0.0.1:9");
    child.setProcessEnvironment(environment);
    child.start(QString::fromLocal8Bit(self), {QStringLiteral("--child")});
    if (!child.waitForFinished(kChildTimeoutMs) || child.exitCode() != 0) {
        child.kill();
        child.waitForFinished(5000);
        return {-1, -1};
    }
    long long first = -1, later = -1;
    if (std::sscanf(child.readAllStandardOutput().constData(), "%lld %lld", &first, &later) != 2)
        return {-1, -1};
    return {first, later};
}

const char* selfPath = nullptr;

void BM_GuideOpen(benchmark::State& state) {
    const bool firstOpen = state.range(0) == 0;
    for (auto _ : state) {
        const auto [first, later] = MeasureInChild(selfPath);
        if (first < 0) {
            state.SkipWithError("the window did not open the guide");
            return;
        }
        state.SetIterationTime(double(firstOpen ? first : later) / 1e6);
    }
}
BENCHMARK(BM_GuideOpen)
    ->ArgName("later")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0) return RunChild(argc, argv);
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        std::puts("bench_guideOpen: DISPLAY is not set; skipped (run it under xvfb-run -a)");
        return 0;
    }
    selfPath = argv[0];
    QTemporaryDir cache;
    sharedCache = &cache;
    MeasureInChild(selfPath);
    return benchFigures::RunWithFigures(
        argc, argv,
        {{.Name = "first open of the guide vs a later open, click to painted step 1",
          .Measured = "BM_GuideOpen/later:0/iterations:1/manual_time",
          .Baseline = "BM_GuideOpen/later:1/iterations:1/manual_time",
          .Kind = benchFigures::Bound::TimeAtMost,
          .Limit = 3.0}});
}
