// One row of the node screen: status dot, titles, button place and the warning line.
#include <QLabel>
#include <QTest>

#include "kit/VmAlertView.h"
#include "kit/VmColor.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmElidedLabel.h"
#include "kit/VmFont.h"
#include "node/VmNodeMixView.h"

// Checks a single row without window, core or server: the row is built from a model, given a size
// and changed through its own methods, then its geometry and texts are compared. The numbers
// assume a row 460 wide. Tests that ask whether a part is visible show the row first, because
// isVisible() is false for children of a hidden parent.
class TestVmNodeMixView : public QObject {
    Q_OBJECT
  private slots:
    void statusRowSwitchesDotTitleAndWarning() {
        // The first argument decides whether the row has a status dot. The last number of the
        // model is the width of the button, here 52.
        VmNodeMixView row(true, VmNodeModel::modelWithTitle("Active", "Refresh", 52));
        row.resize(460, 33);
        row.show();
        // Made up of the dot and its margins: 15 to the dot, 10 for the dot and 10 behind it give
        // 35, where the title starts.
        QCOMPARE(row.leftPadding(), 35);
        QCOMPARE(row.statusView()->geometry(), QRect(15, 12, 10, 10));
        QCOMPARE(row.statusColor(), colorWithHexColorString("24C875"));
        QCOMPARE(row.titleLabel()->x(), 35);
        QCOMPARE(row.titleLabel()->y(), 7);
        QVERIFY(!row.alertView()->isVisible());

        row.updateEnable(false);
        QCOMPARE(row.titleLabel()->text(), QString("Inactive"));
        QCOMPARE(row.statusColor(), colorWithHexColorString("FF3366"));
        QVERIFY(row.alertView()->isVisible());
        // updateEnable brings no reason of its own, so the row falls back to the general
        // connection warning.
        QCOMPARE(row.alertView()->info(), VmNodeMixView::connectionWarning());

        row.updateEnable(true);
        QCOMPARE(row.titleLabel()->text(), QString("Active"));
        QCOMPARE(row.statusColor(), colorWithHexColorString("24C875"));
        QVERIFY(!row.alertView()->isVisible());
    }

    void rowsWithoutDotIgnoreTheStatus() {
        VmNodeMixView row(false, VmNodeModel::modelWithTitle("Velmora key", "Reset", 44));
        row.resize(460, 33);
        row.show();
        // Without a dot the title moves left to 15, the place where the dot would have started.
        QCOMPARE(row.leftPadding(), 15);
        QVERIFY(!row.statusView()->isVisible());
        // A row without a dot has no status to show, so the call must change neither its title nor
        // its warning.
        row.updateEnable(false);
        QCOMPARE(row.titleLabel()->text(), QString("Velmora key"));
        QVERIFY(!row.alertView()->isVisible());
    }

    void buttonSitsBesideTheTitleAndTheWarningBelowIt() {
        VmNodeMixView row(false, VmNodeModel::modelWithTitle("Velmora key", "Reset", 44));
        row.resize(460, 60);
        row.show();
        const QRect title = row.titleLabel()->geometry();
        const QRect button = row.actBtn()->geometry();
        QCOMPARE(button.size(), QSize(44, 20));
        // right() is the last pixel inside the title, so + 1 + 10 is a true gap of 10.
        QCOMPARE(button.left(), title.right() + 1 + 10);
        // Centres are whole pixels, so two parts of different height may differ by 1 through
        // rounding and still be aligned.
        QVERIFY(qAbs(button.center().y() - title.center().y()) <= 1);
        QCOMPARE(row.actBtn()->btnStyle(), unsigned(VmDefaultButton::kPurpleOutline));

        // The caller passes the text and its measured height, and the row does not measure again.
        // 13.4 becomes 14, since rounding down would cut off the last line.
        row.updateAlertViewStatus(false, "We cannot connect(timeout)", 13.4);
        const QRect alert = row.alertView()->geometry();
        QVERIFY(row.alertView()->isVisible());
        // The warning hangs 5 below the button and not below the title.
        QCOMPARE(alert.top(), button.bottom() + 1 + 5);
        QCOMPARE(alert.left(), 15);
        QCOMPARE(alert.width(), 460 - 15 - 10);
        QCOMPARE(alert.height(), 14);  // the text height, rounded up
        QCOMPARE(row.alertView()->info(), QString("We cannot connect(timeout)"));
        row.updateAlertViewStatus(true);
        QVERIFY(!row.alertView()->isVisible());
    }

    void permissionTitlesFollowTheFlag() {
        VmNodeMixView row(
            false, VmNodeModel::modelWithTitle("Permission: Private", "Change to Public", 100));
        row.resize(460, 33);
        row.setStatusPublic(true);
        QVERIFY(row.statusPublic());
        QCOMPARE(row.titleLabel()->text(), QString("Permission: Public"));
        QCOMPARE(row.actBtn()->attributedTitle().text, QString("Change to Private"));
        QCOMPARE(row.actBtn()->attributedTitle().font, boldFontWithSize(10));
        QCOMPARE(row.actBtn()->attributedTitle().color, defaultPurpleColor());
        // The width comes from the model and stays at 100 for both titles, so the button moves
        // without changing its size.
        QCOMPARE(row.actBtn()->width(), 100);
        row.setStatusPublic(false);
        QCOMPARE(row.titleLabel()->text(), QString("Permission: Private"));
        QCOMPARE(row.actBtn()->attributedTitle().text, QString("Change to Public"));
        // The button follows the longer or shorter title.
        QCOMPARE(row.actBtn()->x(), row.titleLabel()->geometry().right() + 1 + 10);
    }

    void clickAndRefreshCallTheBlockWithTheButton() {
        VmNodeMixView row(true, VmNodeModel::modelWithTitle("Active", "Refresh", 52));
        row.resize(460, 33);
        row.show();
        QList<VmDefaultButton*> calls;
        row.nodeBlock = [&](VmDefaultButton* button) { calls.append(button); };
        QTest::mouseClick(row.actBtn(), Qt::LeftButton);
        // refresh() takes the same way as a click: the callback receives the row's button both
        // times, so a caller can mark it busy without knowing what started the action.
        row.refresh();
        QCOMPARE(calls, QList<VmDefaultButton*>({row.actBtn(), row.actBtn()}));
        row.nodeBlock = nullptr;
        row.actClick();  // no callback: nothing happens
    }

    void elidedLabelShortensTheMiddle() {
        // 60 + 6 + 60 = 126 characters, far too many for 220 pixels. The word in the middle is the
        // part that has to give way to the ellipsis, while both ends stay readable.
        VmElidedLabel label(attributedText(QString(60, 'a') + "MIDDLE" + QString(60, 'z'),
                                           middleBoldFontWithSize(14), Qt::white));
        label.resize(220, 20);
        const QString shown = label.displayedText();
        QVERIFY(shown.contains(QChar(0x2026)));
        QVERIFY(shown.startsWith('a') && shown.endsWith('z'));
        QVERIFY(!shown.contains("MIDDLE"));
        // Shortening affects the displayed text alone; text() still returns the full 126
        // characters.
        QCOMPARE(label.text().size(), 126);
    }
};

QTEST_MAIN(TestVmNodeMixView)
#include "TestVmNodeMixView.moc"
