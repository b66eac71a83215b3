// A later launch of the program while one runs: the later one ends at once, and the running
// copy's window comes back un-minimised and active, asking the window manager for the focus
// with the time of the launch (without it, desktops that prevent focus stealing leave the
// window where it is).
#include <xcb/xcb.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "shell/AppDelegate.h"
#include "shell/VmMainWindow.h"
#include "shell/VmShellCore.h"
#include "shell/VmSingleInstance.h"
#include "shell/VmX11Activation.h"

namespace {

using EventPointer = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;

// Sees the activation requests that clients send to the window manager.
class ActivationRequests {
  public:
    ActivationRequests() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_)) return;
        const char name[] = "_NET_ACTIVE_WINDOW";
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(
                connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr),
            &std::free);
        if (atom) activeWindow_ = atom->atom;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    ~ActivationRequests() { xcb_disconnect(connection_); }

    bool ready() const { return !xcb_connection_has_error(connection_) && activeWindow_; }

    // The time of the first request to activate the window, waiting at most `milliseconds`.
    std::optional<quint32> timeFor(WId window, int milliseconds) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < deadline) {
            EventPointer event(xcb_poll_for_event(connection_), &std::free);
            if (!event) {
                QTest::qWait(10);
                continue;
            }
            if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE) continue;
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event.get());
            if (message->type == activeWindow_ && message->window == window &&
                message->data.data32[0] == 1)
                return message->data.data32[1];
        }
        return std::nullopt;
    }

  private:
    xcb_connection_t* connection_;
    xcb_atom_t activeWindow_ = XCB_ATOM_NONE;
};

}  // namespace

class TestVmSecondLaunch : public QObject {
    Q_OBJECT
  private slots:
    void laterLaunchBringsTheMinimisedWindowToTheFront() {
        // This process is the running copy, answering later launches as the program does.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString runtime = home.filePath("runtime");
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        VmSingleInstance instance;
        QVERIFY(instance.listen());
        setShellCoreCalls({});
        AppDelegate delegate;
        delegate.applicationDidFinishLaunching();
        connect(&instance, &VmSingleInstance::activationRequested, &delegate,
                &AppDelegate::reopenForLaterLaunch);
        VmMainWindow* window = delegate.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // Another window has the focus; the program's window is minimised.
        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        window->showMinimized();
        QTRY_VERIFY(window->isMinimized());

        ActivationRequests requests;
        QVERIFY(requests.ready());
        const quint32 before = x11ServerTime();
        QVERIFY(before != 0);

        QProcess later;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime);
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            environment.insert(name, home.filePath(name));
        // Should it not end at once, nothing it sends leaves this machine.
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "ALL_PROXY"})
            environment.insert(name, "http://127.0.0.1:9");
        later.setProcessEnvironment(environment);
        later.start(QStringLiteral(VELMORA_PROGRAM), {});
        QVERIFY(later.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(later.state() == QProcess::NotRunning, 20000);
        if (later.state() != QProcess::NotRunning) {
            later.kill();
            later.waitForFinished(5000);
        }
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 0);

        QTRY_VERIFY_WITH_TIMEOUT(!window->isMinimized() && window->isActiveWindow(), 10000);
        const std::optional<quint32> asked = requests.timeFor(window->winId(), 5000);
        QVERIFY2(asked, "no activation request reached the window manager");
        QVERIFY(*asked >= before);
    }
};

QTEST_MAIN(TestVmSecondLaunch)
#include "TestVmSecondLaunch.moc"
