// The step guide: the header and its links, the steps kept while the guide lives, the buttons
// between steps, step 1's links, still and video panel, and step 2's copy button.
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QTextCursor>
#include <QUrl>

#include "OnboardingWorld.h"
#include "kit/VmButtons.h"
#include "kit/VmColor.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmDocumentLabel.h"
#include "kit/VmFont.h"
#include "kit/VmLinkTextView.h"
#include "kit/VmPasteView.h"
#include "kit/VmStrings.h"
#include "onboarding/BeginningView.h"
#include "onboarding/FirstStepView.h"
#include "onboarding/SecStepView.h"
#include "onboarding/StepHitView.h"
#include "onboarding/StepProcessView.h"
#include "onboarding/ThirdStepView.h"
#include "onboarding/VmPasteField.h"
#include "onboarding/VmPlayerView.h"
#include "onboarding/VmVideoPlayback.h"

using namespace onboardingTest;

namespace {

// Clicks the header where the step name is drawn.
void clickHeaderName(StepProcessView* guide, const QString& name) {
    VmLinkTextView* header = guide->stepProcessLabel();
    QTextCursor cursor(header->document());
    // The 3 moves the cursor from the edge of the name into it: "Step2: Configure server" starts
    // at 30, so the click goes to 33. The name must be in the header, as a missing one would give
    // -1 + 3 = 2, a place inside the first step's name.
    cursor.setPosition(static_cast<int>(guide->stepLabelContent().indexOf(name)) + 3);
    // cursorRect() is in viewport coordinates, so the click is sent to the viewport and not to the
    // text view around it.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->cursorRect(cursor).center());
}

}  // namespace

// init() shows a new guide before each case, and guide_ points to it without owning it. Cases
// switch steps by the header, by the buttons or by direct calls, and read the result from
// currentStep(), which counts from 0: a value of 1 is the screen's step 2.
class TestStepGuide : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { world_.start(); }
    void init() {
        guide_ = new StepProcessView;
        homeContainer()->showView(guide_);
    }
    void cleanup() { world_.reset(); }

    void headerHighlightsTheCurrentStepOnly_data() {
        QTest::addColumn<int>("step");
        QTest::newRow("step 1") << 0;
        QTest::newRow("step 2") << 1;
        QTest::newRow("step 3") << 2;
    }
    void headerHighlightsTheCurrentStepOnly() {
        QFETCH(int, step);
        guide_->showStepsView(step);
        QCOMPARE(guide_->stepLabelContent(),
                 QStringLiteral("Step1: Log into your server > Step2: Configure server > "
                                "Step 3: Get ready"));
        const VmAttributedString text = guide_->stepProcessLabel()->attributedText();
        // Collects the names that should be links, from left to right. With step 2 current these
        // are steps 1 and 3.
        QStringList links;
        for (int index = 0; index < 3; ++index) {
            const QString& name = guide_->stepLabelSteps()[index];
            // The first character of a name stands for the whole name here.
            const VmTextAttributes attributes =
                text.attributesAt(guide_->stepLabelContent().indexOf(name));
            if (index == step) {
                QCOMPARE(*attributes.color, defaultYellowColor());
                QCOMPARE(*attributes.font, systemFontOfSize(12));
                QVERIFY(!attributes.link);
            } else {
                QCOMPARE(*attributes.color, colorWithHexColorString("999999"));
                QCOMPARE(*attributes.font, thinFontWithSize(10));
                // A link's value is the step's name in percent-encoded form, the same form that
                // activateLink() takes.
                links.append(percentEncodedForUrlQuery(name));
            }
        }
        // Comparing whole lists checks the number and order of the links too, so a link on the
        // current step would fail.
        QCOMPARE(guide_->stepProcessLabel()->linkValues(), links);
        // Links are drawn like the rest of the header.
        QCOMPARE(guide_->stepProcessLabel()->linkStyle(), guide_->defaultAttri());
    }

    void headerLinksSwitchSteps() {
        guide_->showSecStepView();
        clickHeaderName(guide_, QStringLiteral("Step1: Log into your server"));
        // The step is awaited, so the case passes whether the link acts during the click or later
        // from the event loop.
        QTRY_COMPARE(guide_->currentStep(), 0);
        QVERIFY(guide_->firstStepView()->isVisible());
        QVERIFY(!guide_->secondStepView()->isVisible());
        clickHeaderName(guide_, QStringLiteral("Step 3: Get ready"));
        QTRY_COMPARE(guide_->currentStep(), 2);
        QVERIFY(guide_->thirdStepView()->isVisible());
        // The yellow name is not a link.
        clickHeaderName(guide_, QStringLiteral("Step 3: Get ready"));
        // A switch that must not come cannot be awaited, so a queued one gets 50 ms to show up.
        QTest::qWait(50);
        QCOMPARE(guide_->currentStep(), 2);
        // The link is also tried directly, because a click that missed the name would have passed
        // the check above as well.
        QVERIFY(!guide_->stepProcessLabel()->activateLink(
            percentEncodedForUrlQuery(QStringLiteral("Step 3: Get ready"))));
    }

    void stepsKeepWhatWasTypedWhileTheGuideLives() {
        guide_->showThirdStepView();
        ThirdStepView* third = guide_->thirdStepView();
        third->cmdLabel()->setFocus();
        QTest::keyClicks(third->cmdLabel(), QStringLiteral("vmnm://?ip=half"));
        clickHeaderName(guide_, QStringLiteral("Step1: Log into your server"));
        QTRY_COMPARE(guide_->currentStep(), 0);
        clickHeaderName(guide_, QStringLiteral("Step 3: Get ready"));
        QTRY_COMPARE(guide_->currentStep(), 2);
        // The same pointer shows that the step was kept and not built again with its text copied
        // over.
        QCOMPARE(guide_->thirdStepView(), third);
        QCOMPARE(third->cmdLabel()->text(), QStringLiteral("vmnm://?ip=half"));
        // A new guide starts fresh.
        auto* fresh = new StepProcessView;
        homeContainer()->showView(fresh);
        // The old guide is no longer the shown one, so from here on only the new guide is used.
        fresh->showThirdStepView();
        QVERIFY(fresh->thirdStepView()->cmdLabel()->text().isEmpty());
    }

    // The walk goes 0, 1, 2, 1, 0, and one more step back leaves the guide for the start screen.
    // guide_ is not used after that last click.
    void buttonsMoveBetweenSteps() {
        QCOMPARE(guide_->currentStep(), 0);
        click(guide_->firstStepView()->nextBtn());
        QCOMPARE(guide_->currentStep(), 1);
        click(guide_->secondStepView()->nextBtn());
        QCOMPARE(guide_->currentStep(), 2);
        click(guide_->thirdStepView()->backBtn());
        QCOMPARE(guide_->currentStep(), 1);
        click(guide_->secondStepView()->backBtn());
        QCOMPARE(guide_->currentStep(), 0);
        click(guide_->firstStepView()->backBtn());
        QVERIFY(world_.screen<BeginningView>());
    }

    void stepsAreLaidOutUnderTheHeaderAndTheGuideFollowsTheirHeight() {
        for (int step = 0; step < 3; ++step) {
            guide_->showStepsView(step);
            QWidget* view = guide_->currentStepView();
            // Steps start 40 from the left and 40 + 40 + 20 + 16 + 10 = 126 from the top.
            QCOMPARE(view->geometry().topLeft(), QPoint(40, 40 + 40 + 20 + 16 + 10));
            QCOMPARE(view->width(), 460);
            // bottom() + 1 is the first row below the step, and 40 more is the margin under it. A
            // step 500 high that starts at 126 makes the guide 666 high.
            QCOMPARE(guide_->height(), view->geometry().bottom() + 1 + 40);
            for (VmDefaultButton* button : view->findChildren<VmDefaultButton*>()) {
                // This button stands apart from the row of equal buttons; its place is checked
                // after the loop.
                if (button->objectName() == QStringLiteral("installForMeBtn")) continue;
                QCOMPARE(button->height(), 38);
                // Two buttons share the width, with 15 at each side and 20 between them: (460 -
                // 50) / 2 = 205.
                QCOMPARE(button->width(), (460 - 15 - 15 - 20) / 2);
            }
        }
        // Step 2's "Install it for me" sits beside the copy box, level with its copy button.
        SecStepView* second = guide_->secondStepView();
        const QRect paste = second->pasteView()->geometry();
        const QRect beside = second->installForMeBtn()->geometry();
        // right() is the last column inside the box, so + 1 is the first one beside it and 10 is
        // the gap. The button then reaches to 460 - 15 = 445.
        QCOMPARE(beside.left(), paste.right() + 1 + 10);
        QCOMPARE(beside.right() + 1, 460 - 15);
        QCOMPARE(beside.bottom(), paste.bottom());
        // After the loop step 3 is the one on screen, so isVisible() would be false here.
        // isVisibleTo() asks whether the button would show along with its step.
        QVERIFY(second->installForMeBtn()->isVisibleTo(second));
    }

    void providerLinesOpenEachHomePage_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("url");
        // The rows use the view's own constants, so they follow a changed address; the check of
        // the path below is what holds them to a home page.
        QTest::newRow("vultr") << "vultrField"
                               << "Vultr: " << FirstStepView::kVultrUrl;
        QTest::newRow("digitalocean") << "digitalOceanField"
                                      << "DigitalOcean: " << FirstStepView::kDigitalOceanUrl;
        QTest::newRow("linode") << "linodeField"
                                << "Linode: " << FirstStepView::kLinodeUrl;
    }
    void providerLinesOpenEachHomePage() {
        QFETCH(QString, field);
        QFETCH(QString, line);
        QFETCH(QString, url);
        auto* view = guide_->firstStepView()->findChild<VmLinkTextView*>(field);
        QVERIFY(view);
        QCOMPARE(view->attributedText().string(), line + url);
        QCOMPARE(view->linkValues(), QStringList{url});
        QVERIFY(view->opensLinks());
        QCOMPARE(QUrl(url).path(), QStringLiteral("/"));  // the home page itself
        // The first character after the label belongs to the address: "Vultr: " has 7 characters,
        // so position 7 is read.
        const VmTextAttributes address = view->attributedText().attributesAt(line.size());
        QCOMPARE(*view->linkStyle().color, defaultPurpleColor());
        QCOMPARE(*view->linkStyle().underline, false);
        QCOMPARE(*address.font, thinFontWithSize(12));
    }

    // The program runs on Linux: step 1 says how to open a terminal there, the rest of the step
    // is unchanged.
    void stepOneOpensATerminalTheLinuxWay() {
        FirstStepView* first = guide_->firstStepView();
        QCOMPARE(first->descripLabel()->text(), QStringLiteral("How to use SSH on Linux?"));
        const QString opening = first->hitViews()[0]->textField()->text();
        QVERIFY2(opening.contains("Ctrl+Alt+T") && opening.contains("applications menu"),
                 qPrintable(opening));
        // All labels of the step are searched, not just the first line, so a phrase from the other
        // system is found wherever it was left.
        for (QLabel* label : first->findChildren<QLabel*>()) {
            for (const char* mac : {"macOS", "Command+Spacebar", "/System/Applications"})
                QVERIFY2(!label->text().contains(mac), qPrintable(label->text()));
        }
        QVERIFY(first->hitViews()[1]->textField()->text().contains(
            "ssh username@ip_address (e.g. ssh root@192.168.1.5)"));
        QVERIFY(first->videoView()->isVisible());
    }

    void instructionLinesAreNumberedWithTheirBoldPieces() {
        const QList<StepHitView*>& lines = guide_->firstStepView()->hitViews();
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[2]->textField()->text().contains(QStringLiteral("\u201Cyes\u201D")), true);
        // Line 2 starts below the video tile.
        FirstStepView* first = guide_->firstStepView();
        QVERIFY(lines[1]->geometry().top() >= first->videoView()->geometry().bottom() + 20);
        QCOMPARE(first->videoView()->size(), QSize(180, 108));
        QCOMPARE(lines[0]->geometry().right() + 1, first->videoView()->geometry().left() - 20);
    }

    void videoTileShowsAStillAndOpensThePlayingVideo() {
        VmStepVideoTile* tile = guide_->firstStepView()->videoView();
        // A real picture, not one flat colour.
        const QImage still = tile->still();
        // Two pairs of points are compared, and one differing pair is enough, so a picture that
        // happens to match in one pair still passes.
        QVERIFY(still.pixelColor(still.width() / 4, still.height() / 4) !=
                    still.pixelColor(still.width() / 2, still.height() / 2) ||
                still.pixelColor(0, 0) != still.pixelColor(still.width() - 1, 0));

        click(tile->coverButton());
        auto* panel = world_.topPanel<PopView>();
        QVERIFY(panel);
        auto* player = qobject_cast<VmPlayerView*>(panel->animatedView());
        QVERIFY(player);
        QCOMPARE(player->size(), QSize(595, 485));
        QCOMPARE(player->geometry().center(), panel->rect().center());
        QVERIFY(player->player());
        // The video fills the view except for a strip of 36 at the bottom, which leaves a height
        // of 485 - 36 = 449.
        QCOMPARE(player->playerView()->geometry(), QRect(0, 0, 595, 485 - 36));
        // One loop means that the video plays through once and does not start again.
        QCOMPARE(player->player()->loops(), 1);
        // A position above 0 shows that the video is really running and not merely loaded. The
        // long limit leaves time for the first load of the media framework.
        QTRY_VERIFY_WITH_TIMEOUT(player->player()->position() > 0, 30000);
        // A click outside closes the panel and drops the player.
        QPointer<VmPlayerView> alive(player);
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(5, 5));
        // The QPointer turns null only when the player is deleted, so a panel that was merely
        // hidden would not pass.
        QTRY_VERIFY(!alive);
    }

    void copyButtonCopiesTheInstallCommand() {
        guide_->showSecStepView();
        VmPasteView* paste = guide_->secondStepView()->pasteView();
        // The expected text comes from the core, so the case follows the command when it changes;
        // only its beginning is fixed here.
        const QString command = qs(vmBridge::GetInstallWatchdogShellCommand());
        QVERIFY(command.startsWith(QStringLiteral("curl -L \"")));
        QCOMPARE(paste->contentLabel()->plainText(), command);
        QCOMPARE(paste->width(), 300);
        // Another text is put in first, so that a command already in the clipboard cannot pass for
        // the copy.
        QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
        click(paste->CpBtn());
        QCOMPARE(QGuiApplication::clipboard()->text(), command);
        QCOMPARE(world_.tips(), QStringList{QStringLiteral("Copy successfully")});
        // The button is a square of 24 in the bottom right corner of the box, so its left edge is
        // at 300 - 24 = 276.
        QCOMPARE(paste->CpBtn()->geometry(), QRect(300 - 24, paste->height() - 24, 24, 24));
    }

  private:
    World world_;
    StepProcessView* guide_ = nullptr;
};

QTEST_MAIN(TestStepGuide)
#include "TestStepGuide.moc"
