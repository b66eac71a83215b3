// The start screen: first launch, the requirements text, the start card's hover colours and
// its region check; the video module waits for the video to be played.
#include <QLabel>
#include <QTest>

#include "OnboardingWorld.h"
#include "kit/VmColor.h"
#include "kit/VmDocumentLabel.h"
#include "kit/VmFont.h"
#include "kit/VmRoundedView.h"
#include "kit/VmViewExtensions.h"
#include "onboarding/BeginningView.h"
#include "onboarding/FirstStepView.h"
#include "onboarding/StepProcessView.h"
#include "onboarding/VmVideoModule.h"
#include "support/MappedFiles.h"

using namespace onboardingTest;

// One World serves the whole class: it is started once and reset after each case, which is why a
// case can take the start screen from it without opening anything. Slots run in the order they are
// declared, and the first case depends on that, because a library once mapped would spoil its
// checks for absence.
class TestBeginningView : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { world_.start(); }
    void cleanup() { world_.reset(); }

    // First: no earlier test may open the guide.
    void videoModuleIsLoadedOnlyOnceTheVideoPlays() {
        auto* start = world_.screen<BeginningView>();
        QVERIFY(start);
        // The module's own flag and the process's mapped files are both checked, since the flag
        // alone would not notice a library linked in directly.
        QVERIFY(!isVideoModuleLoaded());
        QVERIFY(!IsMapped("libvelmoraVideoPlayer"));
        QVERIFY(!IsMapped("libQt6Multimedia"));
        clickAt(start->startCard(), start->startCard()->rect().center());
        auto* guide = world_.screen<StepProcessView>();
        QVERIFY(guide);
        // Step 1 shows with the video's still, and the media framework is not started for it.
        VmStepVideoTile* tile = guide->firstStepView()->videoView();
        QVERIFY(!tile->still().isNull());
        // An absence cannot be awaited, so a queued or late load gets 200 ms of event loop time to
        // show itself before the checks are repeated.
        QTest::qWait(200);
        QVERIFY(!isVideoModuleLoaded());
        QVERIFY(!IsMapped("libQt6Multimedia"));
        // The checks follow with no wait, so the module has to be loaded by the time the click
        // returns.
        click(tile->coverButton());
        QVERIFY(isVideoModuleLoaded());
        QVERIFY(IsMapped("libvelmoraVideoPlayer"));
        QVERIFY(IsMapped("libQt6Multimedia"));
    }

    void firstLaunchShowsTheStartScreen() {
        auto* start = world_.screen<BeginningView>();
        QVERIFY(start);
        QCOMPARE(start->size(), QSize(540, 840));
        QCOMPARE(start->startCard()->size(), QSize(460, 120));
        QCOMPARE(start->requirementsLabel()->parentWidget()->width(), 320);
    }

    // Each row gives a full line as well as the piece, so a piece as short as "1" is looked up in
    // its own line and not in the whole text.
    void requirementValuesAreWhiteAndLabelsGrey_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("piece");
        QTest::addColumn<bool>("isValue");
        QTest::newRow("os label") << "OS:  Ubuntu 14.04 TLS amd64"
                                  << "OS:" << false;
        QTest::newRow("os value") << "OS:  Ubuntu 14.04 TLS amd64"
                                  << "Ubuntu 14.04 TLS amd64" << true;
        QTest::newRow("tabbed os value") << "\tUbuntu 18.04 TLS amd64"
                                         << "Ubuntu 18.04 TLS amd64" << true;
        QTest::newRow("cpu label") << "CPU >= 1 core"
                                   << "CPU >= " << false;
        QTest::newRow("cpu value") << "CPU >= 1 core"
                                   << "1 core" << true;
        QTest::newRow("ports value") << "Inbound ports: 22 (ssh), 443 (vpn service)"
                                     << "22 (ssh), 443 (vpn service)" << true;
        QTest::newRow("address label keeps IPv4 grey") << "Public IPv4 Address: 1"
                                                       << "Public IPv4 Address: " << false;
        QTest::newRow("address value") << "Public IPv4 Address: 1"
                                       << "1" << true;
        QTest::newRow("bandwidth value") << "Bandwidth >= 50Mbps"
                                         << "50Mbps" << true;
    }
    void requirementValuesAreWhiteAndLabelsGrey() {
        QFETCH(QString, line);
        QFETCH(QString, piece);
        QFETCH(bool, isValue);
        const VmAttributedString text = requirementsText();
        const qsizetype lineAt = text.string().indexOf(line);
        QVERIFY(lineAt >= 0);
        // In "CPU >= 1 core" the piece "1 core" starts at 7, so the characters at lineAt + 7 to
        // lineAt + 12 are checked. A row's piece must occur in its line: otherwise lastIndexOf()
        // gives -1 and the loop starts one character before the line.
        const qsizetype at = lineAt + line.lastIndexOf(piece);
        // Checking each character catches a colour or font run that starts late or ends early.
        for (qsizetype i = at; i < at + piece.size(); ++i) {
            const VmTextAttributes attributes = text.attributesAt(i);
            QCOMPARE(*attributes.color, isValue ? QColor(Qt::white) : QColor("#CCCCCC"));
            QCOMPARE(*attributes.font, isValue ? systemFontOfSize(13) : thinFontWithSize(13));
        }
    }

    void startCardColoursFollowTheMouse() {
        auto* start = world_.screen<BeginningView>();
        QWidget* overlay = start->startCardOverlay();
        QVERIFY(!vm_backgroundColor(overlay).isValid());  // clear: the card shows through
        VmRoundedView* card = start->startCard();
        // The hover colour is awaited because it follows the mouse through the event loop; the
        // press below is compared at once.
        QTest::mouseMove(card, QPoint(100, 60));
        QTRY_COMPARE(vm_backgroundColor(overlay), colorWithHexColorString("50485C"));
        QTest::mousePress(start->startButton(), Qt::LeftButton, {}, QPoint(100, 60));
        QCOMPARE(vm_backgroundColor(overlay), colorWithHexColorString("26153F"));
        // Released off the card: no click, and mouse up changes nothing.
        QTest::mouseRelease(start->startButton(), Qt::LeftButton, {}, QPoint(-10, -10));
        QCOMPARE(vm_backgroundColor(overlay), colorWithHexColorString("26153F"));
        // Leaving the card gives it its resting colour, which is not the clear one it had before
        // the first hover.
        QTest::mouseMove(world_.window(), QPoint(5, 5));
        QTRY_COMPARE(vm_backgroundColor(overlay), colorWithHexColorString("2D2B32"));
    }

    void refusedRegionShowsTheAlertSheetWhereverTheCardIsClicked_data() {
        QTest::addColumn<QString>("part");
        QTest::newRow("first text") << "Start to create your node";
        QTest::newRow("second text") << "only 3 steps";
        QTest::newRow("picture") << "startPicture";
        QTest::newRow("empty corner") << "";
    }
    void refusedRegionShowsTheAlertSheetWhereverTheCardIsClicked() {
        QFETCH(QString, part);
        // The time zone is what this case changes to have the region refused. It applies to the
        // whole process, so allowedRegionOpensStepOne() depends on it no longer being in force.
        qputenv("TZ", "Asia/Shanghai");
        auto* start = world_.screen<BeginningView>();
        VmRoundedView* card = start->startCard();
        // This point near the card's top left corner is used when no child matches the row.
        QPoint point(8, 8);
        for (QWidget* child : card->findChildren<QWidget*>()) {
            // Texts are found by what their label says, the picture by its object name. geometry()
            // is in the parent's coordinates, so the centre is a point of the card for children
            // placed directly on it.
            auto* label = qobject_cast<QLabel*>(child);
            if ((label && label->text() == part) || child->objectName() == part)
                point = child->geometry().center();
        }
        clickAt(card, point);
        QTRY_COMPARE(world_.alertSheetText(),
                     QStringLiteral("Network error or service is not supported."));
        // The alert lies over the start screen, so a refusal must not change the shown screen.
        QCOMPARE(world_.shownScreen(), start);
    }

    void allowedRegionOpensStepOne() {
        auto* start = world_.screen<BeginningView>();
        clickAt(start->startCard(), start->startCard()->rect().center());
        auto* guide = world_.screen<StepProcessView>();
        QVERIFY(guide);
        // Steps count from 0, so this is step 1.
        QCOMPARE(guide->currentStep(), 0);
        QVERIFY(guide->firstStepView()->isVisible());
        QVERIFY(world_.alertSheetText().isEmpty());
    }

  private:
    World world_;
};

QTEST_MAIN(TestBeginningView)
#include "TestBeginningView.moc"
