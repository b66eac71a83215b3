// The rename panel and its input view: layout, limit, trimming and the rename flow.
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "PopupTestWindow.h"
#include "kit/VmAlertView.h"
#include "kit/VmButtons.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmImageTextFieldView.h"
#include "kit/VmRoundedBgView.h"
#include "kit/VmTextField.h"
#include "popups/VmInputingErrorView.h"
#include "popups/VmPopupCore.h"
#include "popups/VmPopupShow.h"
#include "popups/VmRenamePopupView.h"
#include "toast/VmToast.h"

// Drives the rename panel and its input view against a fake core: init() installs a RenameNode
// callback that records the key and name it is given and answers with renameAnswer. An empty
// answer stands for success and any other text is the error to show, so a test picks the outcome
// by setting that field before it clicks the confirm button. Layout of the input view, trimming
// and the length limit are checked without a host window; the panel's layout and the rename flow
// need it open in a PopupTestWindow.
class TestVmRenamePopupView : public QObject {
    Q_OBJECT
  private:
    QList<std::pair<QString, QString>> renameCalls;
    QString renameAnswer;

  private slots:
    // Qt Test calls this before each test function and each data row, so no recorded call or error
    // answer carries over. The callback may capture this because the test object outlives every
    // test that runs on it.
    void init() {
        renameCalls.clear();
        renameAnswer.clear();
        VmPopupCoreCalls calls;
        calls.RenameNode = [this](const QString& key, const QString& name) {
            renameCalls.append({key, name});
            return renameAnswer;
        };
        setPopupCoreCalls(calls);
    }

    void inputViewLayout() {
        VmInputingErrorView input("Rename", "Name the server easy for you to manage");
        input.resize(300, VmInputingErrorView::kHeight);
        input.show();
        QCOMPARE(input.titleLabel()->geometry(), QRect(8, 0, 284, 26));
        QCOMPARE(input.inputingField()->geometry(), QRect(0, 46, 300, 38));
        QCOMPARE(input.errorLabel()->geometry(), QRect(0, 92, 300, 16));
        QVERIFY(input.errorLabel()->isHidden());
        QCOMPARE(input.inputingField()->backgroundImage(), QString("img_textfield_bg"));
        const VmInsets insets = input.inputingField()->textField()->insetPadding();
        QCOMPARE(insets.left, 16.0);
        QCOMPARE(insets.right, 18.0);
    }

    void fieldContentTrimsSpacesAndTabsOnly_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("content");
        QTest::newRow("spaces") << "  Tokyo  "
                                << "Tokyo";
        QTest::newRow("tabs") << "\tTokyo\t"
                              << "Tokyo";
        // U+00A0 has to go like a plain space, while the "line break kept" row has to survive.
        // QString::trimmed() would fail that row, since it strips newlines too.
        QTest::newRow("no-break space") << "\u00A0Tokyo\u00A0"
                                        << "Tokyo";
        QTest::newRow("inner spaces kept") << " New  York "
                                           << "New  York";
        QTest::newRow("line break kept") << "Tokyo\n"
                                         << "Tokyo\n";
        QTest::newRow("only spaces") << "   "
                                     << "";
    }
    void fieldContentTrimsSpacesAndTabsOnly() {
        QFETCH(QString, typed);
        QFETCH(QString, content);
        QCOMPARE(trimmedOfSpacesAndTabs(typed), content);
    }

    void prefillIsCutAt128Units() {
        // The prefill is longer than the limit, so the cut must already happen on construction,
        // with no typing. QString::size() counts UTF-16 units, and each 'n' is one of them.
        VmRenamePopupView panel(QString(200, QChar('n')));
        QCOMPARE(panel.renameView()->maximumLength(), 128);
        QCOMPARE(panel.renameView()->fieldContent().size(), 128);
    }

    void layout() {
        PopupTestWindow host;
        auto* panel = new VmRenamePopupView("Tokyo");
        panel->showPopViewOn(host.content);
        QVERIFY(host.exposed());
        QCOMPARE(panel->renameView()->geometry(), QRect(20, 30, 300, 108));
        // The buttons start 30 below the input view: 30 + 108 + 30 = 168. Across the 340 wide
        // panel they leave 20 at each side and 20 between them: 20 + 140 + 20 + 140 + 20.
        QCOMPARE(panel->cancelBtn()->geometry(), QRect(20, 168, 140, 38));
        QCOMPARE(panel->confirmBtn()->geometry(), QRect(180, 168, 140, 38));
        QCOMPARE(panel->bgView()->image(), QString("icon_cancel_white"));
        QCOMPARE(panel->bgView()->cancelBtn()->geometry(), QRect(340 - 5 - 34, 5, 34, 34));
        // The field has the focus as soon as the panel is open, so a new name can be typed without
        // a click.
        QCOMPARE(host.window.focusWidget(), panel->renameView()->inputingField()->textField());
    }

    void successShowsTipClosesAndCompletes() {
        PopupTestWindow host;
        QVERIFY(host.exposed());
        QString completedWith;
        // Closing deletes the panel, so it is held by a QPointer, which turns null at that moment.
        QPointer<VmRenamePopupView> panel = showRenamePopup(
            "vmnm://?ip=1.2.3.4&k=x", "Tokyo", [&](const QString& name) { completedWith = name; });
        panel->renameView()->setFieldContent("  Osaka ");
        QTest::mouseClick(panel->confirmBtn(), Qt::LeftButton);
        // Nothing waits between the click and these checks: the core call, the completion and the
        // tip all happen within the click. Only the panel's removal comes later and is retried.
        QCOMPARE(renameCalls.size(), 1);
        QCOMPARE(renameCalls[0].first, QString("vmnm://?ip=1.2.3.4&k=x"));
        QCOMPARE(renameCalls[0].second, QString("Osaka"));
        QCOMPARE(completedWith, QString("Osaka"));
        QCOMPARE(vm_activeToasts(host.content).size(), 1);
        QTRY_VERIFY(!panel);
    }

    void failureShowsTheMessageAndStaysOpen() {
        PopupTestWindow host;
        QVERIFY(host.exposed());
        // Set after init() has cleared it, and before the click that makes the callback read it.
        renameAnswer = "Name already exists.";
        bool completed = false;
        QPointer<VmRenamePopupView> panel =
            showRenamePopup("key", "Tokyo", [&](const QString&) { completed = true; });
        QTest::mouseClick(panel->confirmBtn(), Qt::LeftButton);
        QVERIFY(!completed);
        QVERIFY(panel->renameView()->errorLabel()->isVisible());
        QCOMPARE(panel->renameView()->errorLabel()->info(), renameAnswer);
        // Gives a closing panel time to disappear, so that the checks below can tell staying open
        // from a slow close.
        QTest::qWait(400);
        QVERIFY(panel);
        QCOMPARE(panel->removeLock(), 1);
        QCOMPARE(vm_activeToasts(host.content).size(), 0);
    }
};

QTEST_MAIN(TestVmRenamePopupView)
#include "TestVmRenamePopupView.moc"
