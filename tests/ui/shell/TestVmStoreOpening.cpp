// The node database opens on a thread of its own while the launch goes on; the launch waits for
// it before its first core call, and a failed open's alert shows on the main thread then.
#include <QTest>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/VmStoreOpening.h"

namespace {

// Stands in for the core: keeps the handler it was given, and an open that either succeeds or
// reports a failure to that handler, as the core does before it ends the process.
struct FakeCore {
    std::mutex mu;  // guards handlers
    std::vector<void (*)(const char*)> handlers;
    std::atomic<bool> failing{false};
    std::atomic<bool> opened{false};
    std::atomic<bool> returnedFromAlert{false};
    std::thread::id openThread;

    VmStoreOpening::Core calls() {
        return {.open =
                    [this] {
                        openThread = std::this_thread::get_id();
                        // Long enough that a launch which did not wait would get ahead.
                        std::this_thread::sleep_for(std::chrono::milliseconds(30));
                        if (failing) {
                            lastHandler()("disk full");
                            returnedFromAlert = true;
                            return;
                        }
                        opened = true;
                    },
                .setAlertHandler =
                    [this](void (*handler)(const char*)) {
                        std::lock_guard lock(mu);
                        handlers.push_back(handler);
                    }};
    }
    void (*lastHandler())(const char*) {
        std::lock_guard lock(mu);
        return handlers.back();
    }
};

FakeCore* core = nullptr;

struct ShownAlert {
    std::string message;
    std::thread::id thread;
    bool openWaiting = false;  // the open had not gone on past the alert yet
};
std::vector<ShownAlert> shown;

void recordAlert(const char* message) {
    shown.push_back({message, std::this_thread::get_id(), !core->returnedFromAlert});
}

}  // namespace

class TestVmStoreOpening : public QObject {
    Q_OBJECT
  private slots:
    void init() { shown.clear(); }

    void opensOnItsOwnThreadAndFinishWaitsForIt() {
        FakeCore fake;
        core = &fake;
        VmStoreOpening opening(fake.calls(), &recordAlert);
        opening.finish();
        QVERIFY(fake.opened);
        QVERIFY(fake.openThread != std::this_thread::get_id());
        QVERIFY(shown.empty());
        // The opening thread's handler while it opened, the window layer's one after.
        QCOMPARE(fake.handlers.size(), size_t(2));
        QVERIFY(fake.handlers.front() != &recordAlert);
        QVERIFY(fake.handlers.back() == &recordAlert);
    }

    void aFailedOpensAlertShowsOnTheMainThreadAtFinish() {
        FakeCore fake;
        fake.failing = true;
        core = &fake;
        VmStoreOpening opening(fake.calls(), &recordAlert);
        // Nothing is shown from the opening thread, even once the failure is found.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        QVERIFY(shown.empty());
        opening.finish();
        QCOMPARE(shown.size(), size_t(1));
        QCOMPARE(shown[0].message, std::string("disk full"));
        QVERIFY(shown[0].thread == std::this_thread::get_id());
        // The core's next step (ending the process) waits until the alert is closed.
        QVERIFY(shown[0].openWaiting);
        QVERIFY(fake.returnedFromAlert);
        QVERIFY(fake.lastHandler() == &recordAlert);
    }

    // A later launch hands over to the running copy without finishing: no alert at all.
    void endingWithoutFinishShowsNoAlert() {
        // A failed open's thread keeps waiting until the process ends, on this core.
        static FakeCore cores[2];
        for (bool failing : {false, true}) {
            FakeCore& fake = cores[failing];
            fake.failing = failing;
            core = &fake;
            { VmStoreOpening opening(fake.calls(), &recordAlert); }
            QVERIFY(shown.empty());
            QCOMPARE(fake.opened.load(), !failing);
            QVERIFY(!fake.returnedFromAlert);
        }
    }
};

QTEST_GUILESS_MAIN(TestVmStoreOpening)
#include "TestVmStoreOpening.moc"
