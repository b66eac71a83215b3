// The side menu filled with 100, 1,000 and 10,000 stored nodes, each size in fresh processes:
// the time from building the menu to its first painted frame, the process's memory (VmRSS)
// with the menu shown, and the longest frame while scrolling through the whole list. A fill
// child (--fill N) writes the nodes into a fresh store; a window child (--child) builds the menu
// twice (the first build loads fonts and pictures, the second is the one timed), scrolls and
// prints its figures. Absolute bounds are printed as FIGURE lines of their own.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "VelmoraBridge.h"
#include "benchFigures.h"
#include "menu/VmMenuView.h"
#include "shell/VmApplication.h"
#include "shell/VmCoreWiring.h"
#include "store/store.h"

namespace {

constexpr int kChildTimeoutMs = 180000;
// The menu's size in a window of the default 800 × 600.
constexpr int kMenuHeight = 600;

// A node as the application stores it after onboarding; loopback addresses, never called.
store::NodeModel Node(int i) {
    std::string ip = "127.30." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
    store::NodeModel n;
    n.ManagerKey = "vmnm://?ip=" + ip + "&k=" + std::string(43, 'K') + std::to_string(i);
    n.NodeKey = "vmvpn://" + ip + ":443?k=" + std::string(64, 'n') + std::to_string(i);
    n.NodeName = "Provider node " + std::to_string(i + 1);
    n.NodeIp = ip;
    n.Public = i % 3 == 0;
    n.Active = i % 2 == 0;
    n.IsSelected = i == 0;
    n.UpdateTime = "2024-05-01 12:00 (UTC+08:00)";
    n.CreateTime = "2024-04-01 09:30 (UTC+08:00)";
    return n;
}

int RunFill(int count) {
    std::vector<store::NodeModel> nodes;
    nodes.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        nodes.push_back(Node(i));
    const std::string error = store::SdbSetServers(std::move(nodes));
    if (!error.empty()) std::fprintf(stderr, "fill: %s\n", error.c_str());
    return error.empty() ? 0 : 1;
}

long ResidentKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Time from `new VmMenuView` to the end of its first paint, in microseconds; the menu is left
// shown in *menu.
class FirstPaint : public QObject {
  public:
    qint64 BuildMicroseconds(VmMenuView** menu) {
        painted_ = false;
        qApp->installEventFilter(this);
        QElapsedTimer clock;
        clock.start();
        clock_ = &clock;
        *menu = new VmMenuView;
        (*menu)->resize(VmMenuView::kWidth, kMenuHeight);
        (*menu)->show();
        (void)QTest::qWaitFor([this] { return painted_; }, 30000);
        qApp->removeEventFilter(this);
        return painted_ ? microseconds_ : -1;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted_ && watched->isWidgetType()) {
            // Measured once the whole paint this event belongs to has run.
            QTimer::singleShot(0, this, [this] {
                if (painted_) return;
                microseconds_ = clock_->nsecsElapsed() / 1000;
                painted_ = true;
            });
        }
        return false;
    }

  private:
    QElapsedTimer* clock_ = nullptr;
    bool painted_ = false;
    qint64 microseconds_ = -1;
};

qint64 ThreadCpuMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

struct ScrollFrames {
    qint64 LongestUs = 0;     // wall time, which the other programs on the machine stretch
    qint64 LongestCpuUs = 0;  // the main thread's own CPU time in its longest frame
    int Frames = 0;
};

// Scrolls from the top to the end in half pages; each step is one frame: the scroll, the rows
// brought into view and the paint, flushed to the screen.
ScrollFrames LongestScrollFrame(VmMenuView* menu) {
    QScrollBar* bar = menu->contentScrollView()->verticalScrollBar();
    const int step = std::max(1, bar->pageStep() / 2);
    ScrollFrames seen;
    for (int value = bar->minimum() + step; value <= bar->maximum() + step - 1; value += step) {
        QElapsedTimer clock;
        clock.start();
        const qint64 cpu = ThreadCpuMicroseconds();
        bar->setValue(std::min(value, bar->maximum()));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        seen.LongestUs = std::max(seen.LongestUs, clock.nsecsElapsed() / 1000);
        seen.LongestCpuUs = std::max(seen.LongestCpuUs, ThreadCpuMicroseconds() - cpu);
        ++seen.Frames;
    }
    return seen;
}

int RunChild(int argc, char** argv) {
    QApplication app(argc, argv);
    configureApplicationIdentity();
    wireWindowLayer();
    vmBridge::CreatDb();
    FirstPaint measure;
    VmMenuView* menu = nullptr;
    const qint64 cold = measure.BuildMicroseconds(&menu);
    delete menu;
    QTest::qWait(100);
    const qint64 warm = measure.BuildMicroseconds(&menu);
    QTest::qWait(300);
    const long rss = ResidentKilobytes();
    // What reading the list alone costs of the fill: the menu reads it once as it is built.
    QElapsedTimer listClock;
    listClock.start();
    const qint64 listCpuFrom = ThreadCpuMicroseconds();
    const size_t listed = vmBridge::GetNodeList().size();
    const qint64 listUs = listClock.nsecsElapsed() / 1000;
    std::fprintf(stderr, "menuGrowth child: GetNodeList of %zu nodes, %.1f ms, CPU %.1f ms\n",
                 listed, listUs / 1e3, (ThreadCpuMicroseconds() - listCpuFrom) / 1e3);
    const ScrollFrames frames = LongestScrollFrame(menu);
    const int rows = menu->tableView()->numberOfRows();
    std::printf("%lld %lld %ld %lld %lld %d %d %lld\n", static_cast<long long>(cold),
                static_cast<long long>(warm), rss, static_cast<long long>(frames.LongestUs),
                static_cast<long long>(frames.LongestCpuUs), frames.Frames, rows,
                static_cast<long long>(listed == static_cast<size_t>(rows) ? listUs : -1));
    delete menu;
    return cold < 0 || warm < 0 ? 1 : 0;
}

struct ChildFigures {
    double ColdMs = -1, FillMs = -1, RssMb = -1, LongestFrameMs = -1, LongestFrameCpuMs = -1;
    double Frames = 0;
    double NodeListMs = -1;
};

const char* selfPath = nullptr;

// A fresh home with `count` stored nodes, made once per size and kept for the run.
QString StoreHome(int count) {
    static std::map<int, QTemporaryDir*> homes;
    if (auto it = homes.find(count); it != homes.end()) return it->second->path();
    auto* home = new QTemporaryDir;
    QProcess fill;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", QDir(home->path()).filePath("XDG_DATA_HOME"));
    fill.setProcessEnvironment(environment);
    fill.start(QString::fromLocal8Bit(selfPath), {"--fill", QString::number(count)});
    if (!fill.waitForFinished(kChildTimeoutMs) || fill.exitCode() != 0) return {};
    homes[count] = home;
    return home->path();
}

ChildFigures MeasureInChild(int count) {
    const QString home = StoreHome(count);
    if (home.isEmpty()) return {};
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
        environment.insert(name, QDir(home).filePath(name));
    QDir().mkpath(QDir(home).filePath("XDG_RUNTIME_DIR"));
    environment.insert("VELMORA_TARGET_DOMAIN", "127.0.0.1:9");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(selfPath), {QStringLiteral("--child")});
    if (!child.waitForFinished(kChildTimeoutMs) || child.exitCode() != 0) {
        child.kill();
        child.waitForFinished(5000);
        return {};
    }
    long long cold = -1, warm = -1, longest = -1, longestCpu = -1, listUs = -1;
    long rss = -1;
    int frames = 0, rows = 0;
    if (std::sscanf(child.readAllStandardOutput().constData(), "%lld %lld %ld %lld %lld %d %d %lld",
                    &cold, &warm, &rss, &longest, &longestCpu, &frames, &rows, &listUs) != 8 ||
        rows != count)
        return {};
    ChildFigures figures;
    figures.ColdMs = cold / 1e3;
    figures.FillMs = warm / 1e3;
    figures.RssMb = rss / 1024.0;
    figures.LongestFrameMs = longest / 1e3;
    figures.LongestFrameCpuMs = longestCpu / 1e3;
    figures.Frames = frames;
    figures.NodeListMs = listUs / 1e3;
    return figures;
}

// Every iteration's figures by size, for the absolute bounds printed at the end.
std::map<int, std::vector<ChildFigures>> seen;

void BM_MenuFill(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const ChildFigures figures = MeasureInChild(count);
        if (figures.FillMs < 0) return state.SkipWithError("the menu did not show the nodes");
        state.SetIterationTime(figures.FillMs / 1e3);
        state.counters["VmRSS_MB"] = figures.RssMb;
        state.counters["cold_ms"] = figures.ColdMs;
        state.counters["longestFrame_ms"] = figures.LongestFrameMs;
        state.counters["longestFrameCpu_ms"] = figures.LongestFrameCpuMs;
        state.counters["frames"] = figures.Frames;
        state.counters["nodeList_ms"] = figures.NodeListMs;
        seen[count].push_back(figures);
    }
}
BENCHMARK(BM_MenuFill)
    ->ArgName("nodes")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

template <typename Field>
double MedianOf(int count, Field field) {
    std::vector<double> values;
    for (const ChildFigures& f : seen[count])
        values.push_back(f.*field);
    return values.empty() ? -1 : Median(values);
}

void PrintAbsoluteFigures() {
    for (const auto& [count, runs] : seen) {
        const double fill = MedianOf(count, &ChildFigures::FillMs);
        const double frame = MedianOf(count, &ChildFigures::LongestFrameMs);
        const double frameCpu = MedianOf(count, &ChildFigures::LongestFrameCpuMs);
        const double rss = MedianOf(count, &ChildFigures::RssMb);
        std::printf(
            "FIGURE side menu of %d nodes: median fill to first paint %.1f ms, longest "
            "scroll frame %.1f ms (main-thread CPU time of the longest in CPU %.1f ms), "
            "VmRSS %.1f MB (%zu runs)\n",
            count, fill, frame, frameCpu, rss, runs.size());
    }
    if (seen.count(10000)) {
        const double fill = MedianOf(10000, &ChildFigures::FillMs);
        const double frame = MedianOf(10000, &ChildFigures::LongestFrameMs);
        std::printf("FIGURE 10,000-node side menu fill %.1f ms (bound < 100 ms): %s\n", fill,
                    fill < 100 ? "met" : "MISSED");
        std::printf(
            "FIGURE 10,000-node side menu longest scroll frame %.1f ms (bound <= 16 ms): "
            "%s\n",
            frame, frame <= 16 ? "met" : "MISSED");
    }
    if (seen.count(100) && seen.count(10000)) {
        const double perNode =
            (MedianOf(10000, &ChildFigures::RssMb) - MedianOf(100, &ChildFigures::RssMb)) * 1024 *
            1024 / 9900;
        std::printf("FIGURE memory per node from 100 to 10,000 nodes: %.0f bytes\n", perNode);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--fill") == 0) return RunFill(std::atoi(argv[2]));
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0) return RunChild(argc, argv);
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        std::puts("bench_menuGrowth: DISPLAY is not set; skipped (run it under xvfb-run -a)");
        return 0;
    }
    selfPath = argv[0];
    // Cost per node stays flat: ten times the nodes cost at most ten times the time.
    const int result = benchFigures::RunWithFigures(
        argc, argv,
        {{.Name = "side menu fill to first paint, 10,000 nodes vs 1,000",
          .Measured = "BM_MenuFill/nodes:10000/iterations:1/manual_time",
          .Baseline = "BM_MenuFill/nodes:1000/iterations:1/manual_time",
          .Kind = benchFigures::Bound::TimeAtMost,
          .Limit = 10.0},
         {.Name = "side menu fill to first paint, 1,000 nodes vs 100",
          .Measured = "BM_MenuFill/nodes:1000/iterations:1/manual_time",
          .Baseline = "BM_MenuFill/nodes:100/iterations:1/manual_time",
          .Kind = benchFigures::Bound::TimeAtMost,
          .Limit = 10.0}});
    PrintAbsoluteFigures();
    return result;
}
