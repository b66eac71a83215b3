// The update window against a loopback website: when the check opens it, Cancel's skip, the
// download, check and install with "Done", hostile archives that must change nothing, and the
// window used with the keyboard and a screen reader.
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <memory>

#include "UpdateTestWorld.h"
#include "bridge/VelmoraBridge.h"
#include "bundleArchive.h"
#include "kit/VmAccessibleAudit.h"
#include "kit/VmButtons.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmKeyboardAccess.h"
#include "kit/VmNotifications.h"
#include "popups/VmMessagePanels.h"
#include "support/MappedFiles.h"
#include "update/UpdateHelper.h"
#include "update/VmUpdateManager.h"
#include "update/VmUpdateProgressBar.h"
#include "update/VmUpdateViewController.h"
#include "update/VmUpdateWindow.h"
#include "update/VmUpdateWindowController.h"
#include "zumFile/zumFile.h"

namespace fs = std::filesystem;

namespace {

// Upper limit for waits on the loopback server and the installation. A wait ends as soon as its
// condition holds, so the full time is spent only on a failure.
constexpr int kWaitMs = 20000;

VmUpdateViewController* vcOf(VmUpdateManager& manager) {
    return manager.windowVc()->updateVc();
}
// Goes through windowVc()->window(), so it needs a window to exist. A test that counts windows has
// to count before asking this.
bool windowShown(VmUpdateManager& manager) {
    return manager.windowVc()->window()->isVisible();
}
// Update windows that exist, shown or not.
int updateWindowsMade() {
    // Qt lists hidden top-level windows as well, so a window that was made but not opened is
    // counted.
    int made = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        made += qobject_cast<VmUpdateWindow*>(widget) != nullptr;
    return made;
}
QString nextTitle(VmUpdateViewController* vc) {
    return vc->nextBtn()->attributedTitle().text;
}

// Runs the check and waits until its answer has been acted on.
bool check(VmUpdateManager& manager) {
    // The spy is connected before the check starts. Its wait counts only signals that arrive while
    // it waits, so this relies on checkFinished coming through the event loop and not from inside
    // checkUpdate.
    QSignalSpy done(&manager, &VmUpdateManager::checkFinished);
    manager.checkUpdate();
    return done.wait(kWaitMs);
}

// Closes a panel found on the view, returning whether there was one.
template <typename Panel>
bool takePanel(VmUpdateViewController* vc) {
    // The panel is searched by type through all descendants of the view. Its animation is switched
    // off first, so that the removal need not run through one.
    QPointer<Panel> panel = vc->view()->findChild<Panel*>();
    if (!panel) return false;
    panel->setAnimatedEnable(false);
    panel->removeSelf();
    return true;
}

}  // namespace

// Drives the update from the check to the relaunch. A test tells the shared World() what the
// loopback server answers, runs check(), then works the window through its view controller. The
// controller's state tells the stage: 0 is ready with "Install Update", 1 is installing, 2 is
// installed with "Done"; a failure or a cancel before the end leads back to 0. Settings, server
// routes and skipped versions outlive a single manager, so init resets what would disturb the next
// test, and tests that skip a version use numbers of their own.
class TestVmUpdate : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        // The setting and the network override belong to the process, and some tests leave them
        // changed: one turns automatic updates on, another ends with the network reported as
        // unreachable.
        vmBridge::ServerChangeAutoUpdate(false);
        vmBridge::SetNetworkReachableForTest(true);
        // A successful installation replaces the bundle, so each test gets the old one back. The
        // marker goes too, so that one found later comes from the launch under test.
        World().installOldBundle();
        zumFile::MustDelete(World().launchMarker);
    }

    // First: no earlier test may start a download.
    void qtNetworkIsLoadedOnlyForTheFirstDownload() {
        VmUpdateManager manager;
        World().answerCheck("1.4", true, "/download/first.zip");
        QVERIFY(check(manager));
        QTRY_VERIFY(windowShown(manager));
        // The window is already showing here, so neither the check nor the window has needed these
        // libraries. Libraries count for the whole process, which is why a download in an earlier
        // test would spoil this.
        QVERIFY(!IsMapped("libvelmoraUpdateTransfer"));
        QVERIFY(!IsMapped("libQt6Network"));
        // Nothing listens there: the download fails at once, after the module was loaded.
        vcOf(manager)->download()->startDownLoadWithUrlString(
            QStringLiteral("https://127.0.0.1:9/x.zip"));
        // Checked with no wait in between: the libraries are loaded inside the call that starts
        // the download, not later from the event loop.
        QVERIFY(IsMapped("libvelmoraUpdateTransfer"));
        QVERIFY(IsMapped("libQt6Network"));
        vcOf(manager)->download()->stopDownload();
    }

    // Label heights depend on the font, so vertical places are checked as a chain, each from the
    // bottom of the item above. QRect::bottom() is the last row inside the rectangle, hence the +
    // 1 before each gap: an item with top 20 and height 30 has bottom 49, and a gap of 15 puts the
    // next one at 65.
    void windowFollowsTheLayoutRules() {
        VmUpdateManager manager;
        World().answerCheck("1.4", true, "/download/layout.zip");
        QVERIFY(check(manager));
        QTRY_VERIFY(windowShown(manager));
        VmUpdateViewController* vc = vcOf(manager);
        QCOMPARE(manager.windowVc()->window()->size(), QSize(600, 420));
        QCOMPARE(vc->view()->size(), QSize(600, 420));
        QVERIFY(!(manager.windowVc()->window()->windowFlags() & Qt::WindowMaximizeButtonHint));
        // The icon ends at 20 + 100 = 120; a gap of 20 gives the column at 140 in which the texts
        // and controls start.
        QCOMPARE(vc->iconImg()->geometry(), QRect(20, 20, 100, 100));
        QCOMPARE(vc->titleLabel()->geometry().topLeft(), QPoint(140, 20));
        QCOMPARE(vc->currentVersionLabel()->geometry().top(),
                 vc->titleLabel()->geometry().bottom() + 1 + 15);
        QCOMPARE(vc->latestVerionLabel()->geometry().top(),
                 vc->currentVersionLabel()->geometry().bottom() + 1 + 15);
        // 140 + 440 = 580 leaves the same margin of 20 on the right of the 600 wide window as the
        // icon has on the left.
        QCOMPARE(vc->webViewArea()->geometry(),
                 QRect(140, vc->latestVerionLabel()->geometry().bottom() + 1 + 30, 440, 127));
        QCOMPARE(vc->checkBtn()->geometry(),
                 QRect(140, vc->webViewArea()->geometry().bottom() + 1 + 12, 24, 24));
        // The text starts right where the box ends: 140 + 24 = 164.
        QCOMPARE(vc->checkTitleLabel()->geometry().left(), 164);
        QCOMPARE(vc->checkTitleLabel()->geometry().center().y(),
                 vc->checkBtn()->geometry().center().y());
        const QRect cancel = vc->cancelBtn()->geometry();
        QCOMPARE(cancel, QRect(140, vc->checkTitleLabel()->geometry().bottom() + 1 + 30, 160, 38));
        // Cancel ends at 140 + 160 = 300; with the gap of 120 this button starts at 420 and ends
        // at 580, in line with the right edge of the notes.
        QCOMPARE(vc->nextBtn()->geometry(), QRect(cancel.right() + 1 + 120, cancel.top(), 160, 38));
        // The bar has its place in the layout even while hidden, so its geometry can be checked
        // before a download shows it.
        QVERIFY(vc->progressBar()->isHidden());
        // The progress lies under the buttons, inside the window.
        QVERIFY(vc->progressBar()->geometry().top() > cancel.bottom());
        QVERIFY(vc->progressLabel()->geometry().bottom() < 420);
        QCOMPARE(vc->nextBtn()->btnStyle(), 1u);
        QCOMPARE(vc->cancelBtn()->btnStyle(), 0u);
    }

    void checkOpensTheWindowOnlyUnderTheRules() {
        struct Case {
            const char* name;
            std::string answer;  // empty: a check announcing the version below
            // What the server says in its answer. It counts only if the answer can be read: the
            // non-JSON case has it true and still offers nothing.
            bool needUpdate;
            bool autoUpdate;
            std::string version;
            // Expected result of the check. It also decides whether the badge signal is sent and
            // whether a window is made at all.
            bool newVersion;
            // Whether the window shows without being asked for. With automatic updates on, a new
            // version is marked but the window stays closed.
            bool opens;
        } cases[] = {
            {"no newer version", "", false, false, "1.5", false, false},
            {"answer not JSON", HttpAnswer(502, "text/html", "<html>Bad Gateway</html>"), true,
             false, "1.5", false, false},
            {"newer version", "", true, false, "1.5", true, true},
            {"automatic updates on", "", true, true, "1.6", true, false},
        };
        for (const Case& c : cases) {
            vmBridge::ServerChangeAutoUpdate(c.autoUpdate);
            VmUpdateManager manager;
            World().answerCheck(c.version, c.needUpdate, "/download/x.zip");
            // Set after answerCheck, so that this raw answer is the one served.
            if (!c.answer.empty()) World().server.SetRoute("/?", c.answer);
            // The notification object is shared by all managers, so each case takes a new spy to
            // count from zero.
            QSignalSpy badge(VmNotifications::shared(), &VmNotifications::ShowUpdateImg);
            QVERIFY2(check(manager), c.name);
            // Gives a queued opening the chance to happen. Without it, a window about to open
            // could still pass as closed.
            QCoreApplication::processEvents();
            QVERIFY2(manager.haveNewVersion() == c.newVersion, c.name);
            QVERIFY2(badge.count() == (c.newVersion ? 1 : 0), c.name);
            // Made only for an offered version: most launches never need it.
            QVERIFY2(updateWindowsMade() == (c.newVersion ? 1 : 0), c.name);
            // Stands after the count above because it needs the window, which for the cases
            // without a new version must not have been made before.
            QVERIFY2(windowShown(manager) == c.opens, c.name);
            if (c.newVersion) {
                VmUpdateViewController* vc = vcOf(manager);
                QCOMPARE(vc->currentVersionLabel()->text(),
                         QString("Current version: 1.3_7af897f4 (2020-03-14)"));
                QCOMPARE(vc->latestVerionLabel()->text(),
                         QString::fromStdString("Latest version: " + c.version +
                                                "_abc12345 (2020-05-01)"));
                // The box shows the stored setting, so it is ticked in the automatic case and
                // empty in the other.
                QCOMPARE(vc->checkState(), c.autoUpdate);
                // The side menu can still open it.
                manager.showUpdate();
                // With automatic updates on, opening also starts the download. No result of it is
                // awaited here; the manager goes at the end of the case.
                QTRY_VERIFY(windowShown(manager));
            }
        }
    }

    // Each block destroys its manager at the end, so the next manager starts like a new launch.
    // What carries over is the skipped version, which is kept behind vmBridge and not in the
    // manager.
    void cancelSkipsTheVersion() {
        {
            VmUpdateManager manager;
            World().answerCheck("1.7", true, "/download/x.zip");
            QVERIFY(check(manager));
            QTRY_VERIFY(windowShown(manager));
            VmUpdateViewController* vc = vcOf(manager);
            // Cancel does two things: it closes the window and records the offered version, here
            // 1.7, as skipped.
            QTest::mouseClick(vc->cancelBtn(), Qt::LeftButton);
            QTRY_VERIFY(!windowShown(manager));
            QVERIFY(vc->alreadyCancel());
            QCOMPARE(vc->state(), 0);
            QCOMPARE(nextTitle(vc), QString("Install Update"));
            QVERIFY(!vmBridge::NeedUpdateForVersion("1.7"));
        }
        {
            // The next start does not offer it again, though the mark is shown.
            VmUpdateManager manager;
            // The server still announces 1.7, since no new answer has been set.
            QVERIFY(check(manager));
            QVERIFY(manager.haveNewVersion());
            QVERIFY(!windowShown(manager));
        }
        {
            // A skip covers just the version that was refused, so 1.8 opens the window again.
            VmUpdateManager manager;
            World().answerCheck("1.8", true, "/download/x.zip");
            QVERIFY(check(manager));
            QTRY_VERIFY(windowShown(manager));
        }
        // The title-bar close button skips nothing.
        VmUpdateManager manager;
        World().answerCheck("1.9", true, "/download/x.zip");
        QVERIFY(check(manager));
        QTRY_VERIFY(windowShown(manager));
        // Closing hides the window at once, so no wait is needed. The controller outlives it and
        // can still be asked below.
        manager.windowVc()->window()->close();
        QVERIFY(!windowShown(manager));
        QVERIFY(vmBridge::NeedUpdateForVersion("1.9"));
        QVERIFY(!vcOf(manager)->alreadyCancel());
    }

    void keysAndScreenReadersReachEveryControl() {
        installKeyboardAccess();  // as the program does at start
        // The stalled route keeps the download running, so the window stays in the installing
        // state until Escape ends it.
        World().server.StallRoute("/download/stalled.zip");
        World().answerCheck("3.1", true, "/download/stalled.zip");
        VmUpdateManager manager;
        QVERIFY(check(manager));
        QWidget* window = manager.windowVc()->window();
        QTRY_VERIFY(windowShown(manager));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        VmUpdateViewController* vc = vcOf(manager);
        // The notes' web view takes the keyboard once the engine has made its page.
        QTRY_COMPARE(vm_keyboardStops(window).size(), 4);
        // The notes' page load gives the window its keyboard back, which takes a round trip.
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Each control that takes the keyboard needs an accessible name; any without one would be
        // listed here. The order check below also relies on these names.
        QCOMPARE(vm_unnamedFocusableControls(window), QStringList());

        // Tab goes through the controls in reading order.
        QStringList order;
        for (QWidget* stop : vm_keyboardStops(window))
            order.append(stop->accessibleName());
        const QString autoUpdate =
            QStringLiteral("Automatically download and install updates in the future");
        QCOMPARE(order, (QStringList{QStringLiteral("Release notes"), autoUpdate,
                                     QStringLiteral("Cancel"), QStringLiteral("Install Update")}));
        // Focus starts on the window itself, in front of the first stop, so that one Tab leads to
        // the release notes and a second to the box.
        window->setFocus();
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("Release notes"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), vc->checkBtn());

        // The box is a check box to a screen reader; Space turns it on and off.
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(vc->checkBtn());
        // Qt owns the interface, so it is not deleted here. The same one is asked again after each
        // key press and has to report the new state.
        QCOMPARE(box->role(), QAccessible::CheckBox);
        QVERIFY(box->state().checkable);
        QVERIFY(!box->state().checked);
        // One key press must change three things together: the controller's state, the state told
        // to screen readers and the stored setting.
        QTest::keyClick(vc->checkBtn(), Qt::Key_Space);
        QVERIFY(vc->checkState());
        QVERIFY(box->state().checked);
        QVERIFY(vmBridge::ServerNeedAutoUpdate());
        QTest::keyClick(vc->checkBtn(), Qt::Key_Space);
        QVERIFY(!vc->checkState());
        QVERIFY(!box->state().checked);

        // Enter, away from the buttons, is Install Update; Escape is Cancel.
        window->setFocus();
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(vc->state(), int(VmUpdateViewController::kInstalling));
        QVERIFY(vc->nextBtn()->isBusy());
        // Waits until the server has the request, so that Escape interrupts a download under way
        // and not one still to be sent.
        QTRY_VERIFY(World().server.RequestCount("/download/stalled.zip") == 1);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!windowShown(manager));
        QVERIFY(vc->alreadyCancel());
        QCOMPARE(vc->state(), int(VmUpdateViewController::kReady));
        // Escape has the full effect of the Cancel button, including the skip of the version.
        QVERIFY(!vmBridge::NeedUpdateForVersion("3.1"));
    }

    // Follows one good update from the click to the start of the new program. The old bundle is
    // version 1.3 and the signed archive holds 2.1. The file name suggested by the server contains
    // folder steps upwards, which must not influence where the download is stored.
    void installDownloadsChecksInstallsAndRelaunches() {
        const std::string staging = MakeBundleFolder(World().home / "good/staging", "2.1");
        World().server.SetRoute(
            "/download/good.zip",
            HttpAnswer(200, "application/zip",
                       MakeArchive(staging, World().publisher.privateKeyPem),
                       "Content-Disposition: attachment; filename=\"../../Velmora-2.1.zip\"\r\n"));
        World().answerCheck("2.1", true, "/download/good.zip");
        // Leftovers of earlier downloads: an hour old goes, younger stays.
        zumFile::MustWriteFileWithMkdir(World().downloads() + "/stale/old.zip", "z");
        zumFile::MustWriteFileWithMkdir(World().downloads() + "/recent/new.zip", "z");
        // The folder's own time is what gets set, and it must come after the file is written,
        // because adding a file renews the time of its folder. Two hours is past the limit of one
        // hour, ten minutes is not.
        fs::last_write_time(World().downloads() + "/stale",
                            fs::file_time_type::clock::now() - std::chrono::hours(2));
        fs::last_write_time(World().downloads() + "/recent",
                            fs::file_time_type::clock::now() - std::chrono::minutes(10));

        VmUpdateManager manager;
        QVERIFY(check(manager));
        QTRY_VERIFY(windowShown(manager));
        VmUpdateViewController* vc = vcOf(manager);
        QSignalSpy finished(vc, &VmUpdateViewController::installationFinished);
        // Taken before the click so that the check below counts one request more, whatever was
        // asked for earlier.
        const int downloadsBefore = World().server.RequestCount("/download/good.zip");

        QTest::mouseClick(vc->nextBtn(), Qt::LeftButton);
        // The state changes within the click itself, before the event loop runs, so a second click
        // already finds it set.
        QCOMPARE(vc->state(), 1);
        QVERIFY(vc->nextBtn()->isBusy());
        QVERIFY(vc->progressBar()->isVisible());
        // A second click finds the download running.
        QTest::mouseClick(vc->nextBtn(), Qt::LeftButton);
        // Called directly as well, because the busy button may swallow the click above. Neither
        // way may start a second download.
        vc->updateActions();
        QCOMPARE(vc->download()->startedCount(), 1);

        // The signal carries whether the installation succeeded, so its arrival alone proves
        // nothing and its argument is checked next.
        QVERIFY(finished.wait(kWaitMs));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(vc->state(), 2);
        QVERIFY(vc->downLoadSuccess());
        QVERIFY(!vc->nextBtn()->isBusy());
        QCOMPARE(nextTitle(vc), QString("Done"));
        QVERIFY(vc->progressBar()->isHidden());
        QCOMPARE(World().server.RequestCount("/download/good.zip"), downloadsBefore + 1);

        // Where the download went: a nine-character folder, then name and version; only the
        // plain name of the suggested file is used.
        const QString unique = vc->tempDir();
        // The whole path has the form downloads/<nine characters>/Velmora Node
        // Manager1.3/Velmora-2.1.zip. The version in the folder name is that of the running
        // program, 1.3, not the new one.
        QCOMPARE(QFileInfo(unique).dir().path(), QString::fromStdString(World().downloads()));
        QCOMPARE(QFileInfo(unique).fileName().size(), 9);
        QCOMPARE(vc->temporaryDirectory(), unique + "/Velmora Node Manager1.3");
        QCOMPARE(vc->destinationName(), vc->temporaryDirectory() + "/Velmora-2.1.zip");
        QVERIFY(!fs::exists(World().downloads() + "/stale"));
        QVERIFY(fs::exists(World().downloads() + "/recent/new.zip"));

        // Installed: the new bundle in place of the old, nothing else beside it.
        QVERIFY(UpdateHelper::installed());
        // The library's text names the version of the bundle it came from, so it shows that the
        // content was exchanged and not merely the folder.
        QCOMPARE(zumFile::MustReadFile(World().installedBundle() + "/lib/libvelmora_core.so"),
                 std::string("core 2.1"));
        QVERIFY(fs::exists(World().installedBundle() + "/MANIFEST.sig"));
        // Counts the entries from the first to the default iterator, which marks the end. One
        // entry means that no backup and no half-unpacked bundle is left next to the program.
        QCOMPARE(std::distance(fs::directory_iterator(World().applications), {}), 1);

        // "Done" starts the installed program, which is told whom it replaces, and ends this one.
        int terminated = 0;
        // Takes the place of ending the process, which would otherwise stop the test run at
        // "Done".
        UpdateHelper::setTerminateHandler([&] { ++terminated; });
        QTest::mouseClick(vc->nextBtn(), Qt::LeftButton);
        QCOMPARE(terminated, 1);
        // The new program runs on its own and may have created the marker without having written
        // it yet, so the wait is for a file with content.
        QTRY_VERIFY_WITH_TIMEOUT(
            fs::exists(World().launchMarker) && fs::file_size(World().launchMarker) > 0, kWaitMs);
        // The marker holds the process id that the new program was given: that of this test, which
        // is the one being replaced.
        QCOMPARE(zumFile::MustReadFile(World().launchMarker), std::to_string(::getpid()) + "\n");
        // The handler refers to the local counter, so it is taken out before the counter goes out
        // of scope.
        UpdateHelper::setTerminateHandler(nullptr);
    }

    // Each case offers an archive or answer that must be refused, and all must end alike: the
    // failure panel, a window ready for another try and the old bundle as it was. They differ in
    // the check that has to stop them, such as the entry paths, the top folder, the file contents
    // or the key.
    void badArchivesFailSafely() {
        const std::string& key = World().publisher.privateKeyPem;
        const std::string otherKey = zumBundleSign::MustGenerateKeyPair().privateKeyPem;
        // Gives each case a folder of its own, so that signing or changing one bundle does not
        // touch another.
        auto folder = [](const char* name) {
            return MakeBundleFolder(World().home / (std::string("bad/") + name), "6.6");
        };
        const std::string good = MakeArchive(folder("whole"), key);
        std::string changed;
        {
            // Built step by step because the order matters: the bundle is signed first and the
            // library changed afterwards. The signature is genuine, but the library no longer
            // matches what was signed.
            const std::string f = folder("changed");
            zumBundleSign::MustSignBundle(f, key);
            zumFile::MustWriteFile(f + "/lib/libvelmora_core.so", "core 6.6 with a backdoor");
            signBundle::MustZipBundle(f, "Velmora Node Manager.app", f + ".zip");
            changed = zumFile::MustReadFile(f + ".zip");
        }
        // Kept whole so that the truncated case can cut it. Half the archive's size is taken off
        // the end, so the headers and the first half stay: with an archive of 1000 bytes, 500 of
        // them are sent.
        const std::string fullAnswer = HttpAnswer(200, "application/zip", good);
        struct Case {
            const char* name;
            std::string answer;
        } cases[] = {
            {"zip-slip entry",
             HttpAnswer(200, "application/zip", MakeZipSlipArchive(folder("slip"), key))},
            {"other top folder",
             HttpAnswer(200, "application/zip", MakeArchive(folder("other"), key, "Velmora.app"))},
            {"changed file", HttpAnswer(200, "application/zip", changed)},
            {"wrong signature",
             HttpAnswer(200, "application/zip", MakeArchive(folder("foreign"), otherKey))},
            {"truncated download", fullAnswer.substr(0, fullAnswer.size() - good.size() / 2)},
            {"not found", HttpAnswer(404, "text/plain", "gone")},
        };
        int index = 0;
        for (const Case& c : cases) {
            // A path for each case, from bad-0.zip to bad-5.zip, keeps the answers apart.
            const std::string path = "/download/bad-" + std::to_string(index++) + ".zip";
            World().server.SetRoute(path, c.answer);
            World().answerCheck("6.6", true, path);
            VmUpdateManager manager;
            QVERIFY2(check(manager), c.name);
            VmUpdateViewController* vc = vcOf(manager);
            // Asked for explicitly, so the case does not depend on the check having opened the
            // window.
            manager.showUpdate();
            QTest::mouseClick(vc->nextBtn(), Qt::LeftButton);
            QVERIFY2(vc->state() == 1, c.name);
            QTRY_VERIFY2_WITH_TIMEOUT(vc->view()->findChild<VmUpdateFail*>(), c.name, kWaitMs);
            // The server was reached in each case, so the panel for a missing network would tell
            // the user the wrong cause.
            QVERIFY2(!vc->view()->findChild<VmNetWorkView*>(), c.name);
            QVERIFY2(vc->state() == 0, c.name);
            QVERIFY2(nextTitle(vc) == "Install Update", c.name);
            QVERIFY2(!vc->nextBtn()->isBusy(), c.name);
            QVERIFY2(!UpdateHelper::installed(), c.name);
            // The main point of the test: whatever was refused, the installed program must still
            // be the old one.
            QVERIFY2(World().oldBundleUntouched(), c.name);
            QVERIFY2(takePanel<VmUpdateFail>(vc), c.name);
        }
        // Nothing climbed out of the download folder.
        QVERIFY(!fs::exists(World().caches + "/velmora-node-manager/evil.txt"));
        // Looks through the whole caches folder, because an unpacked entry could also land
        // somewhere other than the one place checked above.
        for (const auto& entry : fs::recursive_directory_iterator(World().caches))
            QVERIFY2(entry.path().filename() != "evil.txt", entry.path().c_str());
    }

    // The check runs while the network is still reachable, since it has to offer the version. The
    // network is then reported as gone before the download starts, and the panel must name that
    // cause instead of a failed update.
    void unreachableNetworkShowsTheNetworkPanel() {
        World().answerCheck("7.0", true, "/download/missing.zip");
        VmUpdateManager manager;
        QVERIFY(check(manager));
        VmUpdateViewController* vc = vcOf(manager);
        vmBridge::SetNetworkReachableForTest(false);
        vc->updateActions();
        QTRY_VERIFY_WITH_TIMEOUT(vc->view()->findChild<VmNetWorkView*>(), kWaitMs);
        QVERIFY(!vc->view()->findChild<VmUpdateFail*>());
        QCOMPARE(vc->state(), 0);
        QVERIFY(takePanel<VmNetWorkView>(vc));
    }

    void automaticUpdatesInstallWhenTheWindowIsOpened() {
        const std::string staging = MakeBundleFolder(World().home / "auto/staging", "8.0");
        World().server.SetRoute("/download/auto.zip",
                                HttpAnswer(200, "application/zip",
                                           MakeArchive(staging, World().publisher.privateKeyPem)));
        World().answerCheck("8.0", true, "/download/auto.zip");
        // Set before the check, because it decides whether a new version opens the window by
        // itself.
        vmBridge::ServerChangeAutoUpdate(true);
        VmUpdateManager manager;
        QVERIFY(check(manager));
        VmUpdateViewController* vc = vcOf(manager);
        QVERIFY(!windowShown(manager));
        QCOMPARE(vc->checkBtn()->imageName(), QString("check_select"));
        // A new version is known, but nothing is fetched until the window is opened.
        QCOMPARE(vc->download()->startedCount(), 0);

        QSignalSpy finished(vc, &VmUpdateViewController::installationFinished);
        manager.showUpdate();
        // Opening alone has started the installation; no button was pressed.
        QCOMPARE(vc->state(), 1);
        QVERIFY(finished.wait(kWaitMs));
        QCOMPARE(vc->state(), 2);

        // Cancel keeps "Done" once installed; opening again starts nothing.
        QTest::mouseClick(vc->cancelBtn(), Qt::LeftButton);
        // Before an installation Cancel leads back to 0. Here the new bundle is already in place,
        // so the state stays at 2.
        QCOMPARE(vc->state(), 2);
        QCOMPARE(nextTitle(vc), QString("Done"));
        manager.showUpdate();
        // Automatic updates are still on at this point, so the count of 1 shows that the finished
        // installation is what prevents another download.
        QCOMPARE(vc->download()->startedCount(), 1);

        // The box turns automatic updates off again.
        QTest::mouseClick(vc->checkBtn(), Qt::LeftButton);
        QVERIFY(!vc->checkState());
        QCOMPARE(vc->checkBtn()->imageName(), QString("check_unselect"));
        // The click changes the stored setting too, not just the picture of the box.
        QVERIFY(!vmBridge::ServerNeedAutoUpdate());
    }
};

// Written out instead of using QTEST_MAIN because steps are needed on both sides of creating the
// application: the environment and the attribute come before it, startApplication after it.
int main(int argc, char** argv) {
    World();  // the environment is set before anything reads it
    // The web engine's sandbox refuses to run as root.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Qt WebEngine needs shared OpenGL contexts, and Qt takes this attribute into account only if
    // it is set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    World().startApplication();
    TestVmUpdate test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestVmUpdate.moc"
