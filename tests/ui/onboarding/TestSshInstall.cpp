// "Install it for me" in step 2 against a real sshd on loopback: the panel asks
// to trust a first-seen host key, shows the installer's output as it comes and
// goes on through step 3 to the node screen; a changed host key, a wrong
// password and a cancel during the run are told in the panel.
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <chrono>
#include <memory>

#include "OnboardingWorld.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmTextField.h"
#include "node/VmNodeManagerView.h"
#include "onboarding/AddedSucceedView.h"
#include "onboarding/SecStepView.h"
#include "onboarding/StepProcessView.h"
#include "onboarding/VmSshInstallPopupView.h"
#include "support/SshdTestServer.h"

using namespace onboardingTest;

// Each case has its own sshd in its own folder and works the panel through fill() and the install
// button. That button has two uses: the first click connects and brings up the fingerprint
// question, the second answers it and runs the installer. trustAndRun() does both clicks for the
// cases that are about what follows.
class TestSshInstall : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        // A skip in initTestCase() skips the whole class, so no case runs where the test sshd
        // cannot be used.
        if (QString why = qs(SshdTestServer::SkipReason()); !why.isEmpty()) QSKIP(qPrintable(why));
        qputenv("VELMORA_TEST_CALL_TIMEOUT_MS", "8000");
        // With an agent in the environment a login could succeed by one of its keys. Without it
        // the wrong-password case really depends on the password.
        qunsetenv("SSH_AUTH_SOCK");
        world_.start();
    }
    void init() {
        // The folder comes first because the server is given its path, and cleanup() removes the
        // two in the opposite order.
        serverFolder_ = std::make_unique<QTemporaryDir>();
        server_ = std::make_unique<SshdTestServer>(serverFolder_->path().toStdString());
        QCOMPARE(qs(server_->Start()), QString());
    }
    void cleanup() {
        // The world goes first, so that the screens are reset while the server they talk to still
        // exists.
        world_.reset();
        if (server_) server_->StopSimulator();
        server_.reset();
        serverFolder_.reset();
        // Each case meets its server for the first time.
        QFile::remove(qs(vmKnownHosts()));
    }

    void theFullFlowFromThePanelToTheNodeScreen() {
        server_->SetInstaller(server_->SimulatorInstaller(VELMORA_WATCHDOG_SIM));
        VmSshInstallPopupView* panel = openPanel();
        QVERIFY(panel);
        // The defaults are read before fill(), which overwrites the port. It leaves the user
        // alone, so the login is made as root.
        QCOMPARE(panel->portField()->text(), QStringLiteral("22"));
        QCOMPARE(panel->userField()->text(), QStringLiteral("root"));
        fill(panel, server_->Password());
        click(panel->installBtn());
        QVERIFY(panel->running());
        QVERIFY(!panel->hostField()->isEnabled());

        // First connection: the key's fingerprint is shown and nothing runs yet.
        QTRY_VERIFY_WITH_TIMEOUT(!panel->askedFingerprint().isEmpty(), 20000);
        QCOMPARE(panel->askedFingerprint(), qs(server_->HostKeyFingerprint()));
        QVERIFY(panel->messageLabel()->text().contains(qs(server_->HostKeyFingerprint())));
        QVERIFY(panel->messageLabel()->isVisible());
        // The install command fetches with curl, so as long as no curl arguments are recorded it
        // has not been run.
        QCOMPARE(qs(server_->CurlArguments()), QString());
        // The password has to outlast the question, because the next click goes on without filling
        // it in again.
        QCOMPARE(panel->passwordField()->text(), qs(server_->Password()));

        // Trusted: the output comes into the log view, then step 3 runs "Done".
        click(panel->installBtn());
        // The panel may be deleted on the way to the outcome screen. The QPointer then turns null,
        // and the loop keeps the last output it has read.
        QPointer<VmSshInstallPopupView> watched(panel);
        QString output;
        QStringList stages;
        const bool reached = QTest::qWaitFor(
            [&] {
                if (watched) {
                    output = watched->logView()->toPlainText();
                    const QString stage = watched->stageLabel()->text();
                    // Each poll reads the stage, and only a change is added: A, A, B gives the
                    // list A, B.
                    if (!stage.isEmpty() && (stages.isEmpty() || stages.last() != stage))
                        stages.append(stage);
                }
                return world_.screen<AddedSucceedView>() != nullptr;
            },
            60000);
        QVERIFY2(reached, qPrintable(output + qs(server_->Log())));
        // Seen while the installer still ran: the output streams, it does not come at the end.
        QVERIFY2(output.contains(QStringLiteral("Downloading the server software...")),
                 qPrintable(output));
        QVERIFY2(stages.contains(QStringLiteral("Installing\u2026")), qPrintable(stages.join(',')));
        // The panel may be gone by now; if it is still there, no remove lock may be left on it.
        QVERIFY(!watched || watched->removeLock() == 0);

        auto* outcome = world_.screen<AddedSucceedView>();
        const QString key = qs(outcome->node().ManagerKey);
        // Only the beginning is compared, since each address that starts with 127 is a loopback
        // address.
        QVERIFY(key.startsWith(QStringLiteral("vmnm://?ip=127.")));
        QVERIFY(!outcome->node().NodeKey.empty());
        QTRY_VERIFY(!world_.hudShown());
        click(outcome->confirmBtn());
        QTRY_VERIFY_WITH_TIMEOUT(world_.screen<VmNodeManagerView>(), 30000);
        QCOMPARE(vmBridge::GetNodeList().size(), size_t(1));
        QCOMPARE(qs(vmBridge::GetNodeList()[0].ManagerKey), key);
    }

    void aChangedHostKeyIsRefusedWithNoWayOn() {
        server_->SetInstaller("echo 'nothing to install'");
        VmSshInstallPopupView* panel = openPanel();
        QVERIFY(panel);
        // This run is there to have the first host key trusted. Its installer prints no key, so it
        // ends in a message and the panel stays open for the second run.
        trustAndRun(panel);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->running(), 20000);
        QVERIFY(panel->messageLabel()->text().contains(QStringLiteral("printed no server key")));

        server_->Stop();
        server_->ReplaceHostKey();
        QCOMPARE(qs(server_->Start()), QString());
        // The port is read again, as the server has been started anew.
        fill(panel, server_->Password());
        click(panel->installBtn());
        QTRY_VERIFY_WITH_TIMEOUT(!panel->running(), 20000);
        QVERIFY2(panel->messageLabel()->text().startsWith(
                     QStringLiteral("WARNING: the host key of 127.0.0.1 has changed")),
                 qPrintable(panel->messageLabel()->text()));
        QVERIFY(panel->messageLabel()->text().contains(qs(server_->HostKeyFingerprint())));
        // Unlike at a first connection there is no question to accept: the button and the host
        // field are off, no fingerprint is asked and the password is gone.
        QVERIFY(!panel->installBtn()->isEnabled());
        QVERIFY(!panel->hostField()->isEnabled());
        QVERIFY(panel->askedFingerprint().isEmpty());
        QVERIFY(panel->passwordField()->text().isEmpty());
        click(panel->installBtn());
        QVERIFY(!panel->running());
        click(panel->cancelBtn());  // closes the panel
        QTRY_VERIFY(!world_.topPanel<VmSshInstallPopupView>());
    }

    void aWrongPasswordIsToldAndNotKept() {
        server_->SetInstaller("echo 'nothing to install'");
        VmSshInstallPopupView* panel = openPanel();
        QVERIFY(panel);
        // Filled in before trustAndRun(), which enters the right password only if the host field
        // is empty.
        fill(panel, "not-the-password");
        trustAndRun(panel);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->running(), 20000);
        QCOMPARE(panel->messageLabel()->text(),
                 QStringLiteral("The server did not accept the password for user root."));
        QVERIFY(panel->passwordField()->text().isEmpty());
        QVERIFY(panel->installBtn()->isEnabled());
        // Step index 1 is step 2, so the guide has not moved on.
        QCOMPARE(world_.screen<StepProcessView>()->currentStep(), 1);
    }

    void cancelDuringTheRunStopsItAndKeepsThePanel() {
        // "started" shows that the script is running, and the sleep holds it there for the cancel.
        // The key after it would lead on to step 3 if the run were not stopped.
        server_->SetInstaller("echo 'started'\nsleep 30\necho 'vmnm://?ip=127.0.0.9&k=abc'");
        VmSshInstallPopupView* panel = openPanel();
        QVERIFY(panel);
        trustAndRun(panel);
        QTRY_VERIFY_WITH_TIMEOUT(
            panel->logView()->toPlainText().contains(QStringLiteral("started")), 20000);
        const auto start = std::chrono::steady_clock::now();
        click(panel->cancelBtn());
        // The wait allows 5 s so that a slow cancel is still measured and then fails on the 3 s
        // limit. Both are far below the 30 s sleep, so a script that simply ran to its end cannot
        // pass.
        QTRY_VERIFY_WITH_TIMEOUT(!panel->running(), 5000);
        const auto took = std::chrono::steady_clock::now() - start;
        QVERIFY2(took < std::chrono::seconds(3), "the cancel took more than 3 s");
        QCOMPARE(panel->messageLabel()->text(), QStringLiteral("The install was cancelled."));
        QVERIFY(world_.topPanel<VmSshInstallPopupView>() == panel);
        QVERIFY(panel->installBtn()->isEnabled());
        QVERIFY(vmBridge::GetNodeList().empty());
    }

  private:
    static std::string vmKnownHosts() {
        // XDG_CONFIG_HOME has to be set: if it were empty, the path would start at the root
        // folder.
        return qgetenv("XDG_CONFIG_HOME").toStdString() + "/VelmoraServer/known_hosts";
    }

    // Returns null if the click opened no panel, so callers check the pointer first.
    VmSshInstallPopupView* openPanel() {
        auto* guide = new StepProcessView;
        homeContainer()->showView(guide);
        guide->showSecStepView();
        SecStepView* second = guide->secondStepView();
        // Pending show and layout events are handled before the button is clicked.
        QTest::qWait(50);
        click(second->installForMeBtn());
        VmSshInstallPopupView* panel = world_.topPanel<VmSshInstallPopupView>();
        if (panel) panel->setAnimatedEnable(false);
        return panel;
    }

    void fill(VmSshInstallPopupView* panel, const std::string& password) {
        // Key clicks add to the text already there, so a second fill() would double the address
        // without this; setText() replaces.
        panel->hostField()->clear();
        QTest::keyClicks(panel->hostField(), QStringLiteral("127.0.0.1"));
        panel->portField()->setText(QString::number(server_->Port()));
        panel->passwordField()->setText(qs(password));
    }

    // Answers the first-connection question and starts the install.
    void trustAndRun(VmSshInstallPopupView* panel) {
        if (panel->hostField()->text().isEmpty()) fill(panel, server_->Password());
        click(panel->installBtn());
        // The question comes only for a host that is not known yet, so this helper fits one run
        // per case. A failed QVERIFY leaves only the helper, not the case that called it.
        QVERIFY(QTest::qWaitFor([&] { return !panel->askedFingerprint().isEmpty(); }, 20000));
        click(panel->installBtn());
        QVERIFY(panel->running());
    }

    World world_;
    std::unique_ptr<QTemporaryDir> serverFolder_;
    std::unique_ptr<SshdTestServer> server_;
};

QTEST_MAIN(TestSshInstall)
#include "TestSshInstall.moc"
