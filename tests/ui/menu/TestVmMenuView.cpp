// The side menu in the real window: the node list from the core, selection, hover underline,
// height rule, keys, badge, links and the version label.
#include <QDesktopServices>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include "kit/ApplicationInfo.h"
#include "kit/VmButtons.h"
#include "kit/VmColor.h"
#include "kit/VmElidedLabel.h"
#include "kit/VmFlipView.h"
#include "kit/VmFont.h"
#include "kit/VmImage.h"
#include "kit/VmLinkTextView.h"
#include "kit/VmTextImageView.h"
#include "menu/VmAddServerBtn.h"
#include "menu/VmNodeCell.h"
#include "onboarding/BeginningView.h"
#include "popups/VmLicensesView.h"
#include "ui/node/NodeUiWorld.h"
#include "velmora_settings.h"

using nodeUi::qs;

namespace {

// Receives what openUrl hands to the system.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    // While this object lives, QDesktopServices::openUrl calls its open() for these schemes and no
    // browser or mail program starts. The handler is found by name, so open() has to stay a slot
    // with that name.
    UrlCatcher() {
        for (const char* scheme : {"http", "https", "mailto"}) {
            QDesktopServices::setUrlHandler(scheme, this, "open");
        }
    }
    // The handlers apply to the whole process, so the schemes are given back for the tests that
    // follow.
    ~UrlCatcher() override {
        for (const char* scheme : {"http", "https", "mailto"}) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
    }
    // Addresses in the order they were opened, in the form QUrl::toString gives. Expected values
    // have to pass through QUrl too, or a difference in spelling could fail the comparison.
    QStringList opened;

  public slots:
    void open(const QUrl& url) { opened.append(url.toString()); }
};

}  // namespace

// All tests share one running world, so each must leave it fit for the next. The tests add
// simulated nodes through it, act on the menu widgets and then compare the menu, the shown screen
// and the core's own answers with each other.
class TestVmMenuView : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { world.start(); }
    // Runs after every test, failed ones included. The update entry is cleared because a test
    // fills it with a lambda that refers to a local variable, which is gone by now.
    void cleanup() {
        setMenuUpdateEntry({});
        world.reset();
    }

    void listFollowsTheCoreAndTheHeightRule() {
        VmMenuView* menu = world.menu();
        QVERIFY(menu);
        // With no nodes the list takes no height, and 670 is the height of everything else in the
        // column. The later heights build on this number.
        QCOMPARE(menu->tableView()->height(), 0);
        QCOMPARE(menu->contentView()->height(), 670);
        QCOMPARE(menu->contentView()->width(), 260);

        // Holds the simulators until the test ends, so the nodes added from them keep something to
        // talk to.
        std::vector<std::unique_ptr<watchdogSim::WatchdogSimulator>> sims;
        for (const char* name : {"Amsterdam", "Berlin", "Chicago"}) {
            sims.push_back(nodeUi::startSimulator());
            QVERIFY(sims.back());
            world.addNode(*sims.back(), name);
        }
        // Three rows of 30 make 90, and the content grows by the same amount: 670 + 90 = 760.
        QCOMPARE(menu->tableView()->height(), 90);
        QCOMPARE(menu->contentView()->height(), 760);
        // The expected order is taken from the core, not from the order in which the nodes were
        // added, because the two can differ.
        const std::vector<vmBridge::NodeModel> listed = vmBridge::GetNodeList();
        QCOMPARE(menu->tableView()->numberOfRows(), 3);
        for (int row = 0; row < 3; ++row) {
            auto* cell = qobject_cast<VmNodeCell*>(menu->tableView()->viewAtRow(row));
            QVERIFY(cell);
            QCOMPARE(cell->nodeLabel()->text(), qs(listed[row].NodeName));
            // Rows sit without gaps at y = 0, 30 and 60 and span the full column width.
            QCOMPARE(cell->geometry(), QRect(0, 30 * row, 260, 30));
        }

        sims.push_back(nodeUi::startSimulator());
        world.addNode(*sims.back(), "Dublin");
        // A fourth row adds another 30 to both heights: 120 for the list and 790 for the content.
        QCOMPARE(menu->tableView()->height(), 120);
        QCOMPARE(menu->contentView()->height(), 790);
        QCOMPARE(menu->tableView()->numberOfRows(), 4);
        // Everything under the list moved down with it.
        QCOMPARE(menu->addNodeBtn()->geometry().top(),
                 menu->tableView()->geometry().bottom() + 1 + 50);
    }

    void selectedNodeIsPurpleAndLongNamesShortenInTheMiddle() {
        auto plain = nodeUi::startSimulator();
        auto chosen = nodeUi::startSimulator();
        QVERIFY(plain && chosen);
        // 10 + 40 + 13 = 63 characters, far too long for a label 220 pixels wide.
        const QString longName = "Frankfurt-" + QString(40, 'x') + "-primary-node";
        world.addNode(*plain, longName);
        world.addNode(*chosen, "Chosen");  // the new node is the selected one
        VmMenuView* menu = world.menu();
        // The cells are told apart by their selection flag, since the row a node lands in is not
        // known beforehand.
        VmNodeCell* longCell = nullptr;
        VmNodeCell* chosenCell = nullptr;
        for (int row = 0; row < menu->tableView()->numberOfRows(); ++row) {
            auto* cell = qobject_cast<VmNodeCell*>(menu->tableView()->viewAtRow(row));
            (cell->model().IsSelected ? chosenCell : longCell) = cell;
        }
        // With two rows, both pointers are set just when exactly one row is selected. Were both or
        // neither selected, one pointer would stay null.
        QVERIFY(longCell && chosenCell);
        QCOMPARE(chosenCell->nodeLabel()->textColor(), defaultPurpleColor());
        QCOMPARE(chosenCell->nodeLabel()->textFont(), defaultFontWithSize(18));
        QCOMPARE(longCell->nodeLabel()->textColor(), QColor(Qt::white));
        QCOMPARE(longCell->nodeLabel()->textFont(), thinFontWithSize(16));
        // The label leaves 20 pixels on either side of the 260-pixel row.
        QCOMPARE(longCell->nodeLabel()->geometry(), QRect(20, 2, 220, 25));
        const QString shown = longCell->nodeLabel()->displayedText();
        // Both ends of the name survive around the ellipsis character U+2026, so the cut is in the
        // middle and not at the end.
        QVERIFY2(shown.startsWith("Frankfurt") && shown.endsWith("node") &&
                     shown.contains(QChar(0x2026)),
                 qPrintable(shown));
    }

    void clickingANodeSelectsItAndShowsItsScreen() {
        auto first = nodeUi::startSimulator();
        auto second = nodeUi::startSimulator();
        QVERIFY(first && second);
        // The first node's key is kept because adding the second one moves the selection away. The
        // click below therefore has a real change to make.
        const vmBridge::NodeModel wanted = world.addNode(*first, "First");
        world.addNode(*second, "Second");
        VmMenuView* menu = world.menu();
        // The row is searched for by key, as the order of the list does not follow the order of
        // adding.
        int row = 0;
        while (qobject_cast<VmNodeCell*>(menu->tableView()->viewAtRow(row))->model().ManagerKey !=
               wanted.ManagerKey) {
            ++row;
        }
        QWidget* cell = menu->tableView()->viewAtRow(row);
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(100, 15));
        VmNodeManagerView* screen = world.nodeScreen();
        QVERIFY(screen);
        // The screen and the core are checked separately: the click must change what is shown and
        // also what the core regards as selected.
        QCOMPARE(screen->node()->ManagerKey, wanted.ManagerKey);
        QCOMPARE(vmBridge::GetSelectedNode()->ManagerKey, wanted.ManagerKey);
        // The cell is fetched again after the click, so the check does not depend on the earlier
        // widget surviving the change of selection.
        auto* marked = qobject_cast<VmNodeCell*>(menu->tableView()->viewAtRow(row));
        QVERIFY(marked->model().IsSelected);
        QCOMPARE(marked->nodeLabel()->textColor(), defaultPurpleColor());
        QCOMPARE(menu->tableView()->selectedRow(), -1);  // the list itself holds no selection
        QVERIFY(nodeUi::World::waitForRefresh(screen));

        // The selected node again: a fresh screen.
        QPointer<VmNodeManagerView> old(screen);
        // The QPointer made above turns null by itself once the old screen is destroyed. That may
        // happen later through the event loop, so its end is waited for, while the new screen must
        // be there at once.
        QTest::mouseClick(menu->tableView()->viewAtRow(row), Qt::LeftButton, {}, QPoint(100, 15));
        QVERIFY(world.nodeScreen() && world.nodeScreen() != screen);
        QTRY_VERIFY(!old);
    }

    void hoverUnderlinesUntilLeftOrScrolled() {
        auto one = nodeUi::startSimulator();
        auto two = nodeUi::startSimulator();
        QVERIFY(one && two);
        world.addNode(*one, "Hover plain");
        world.addNode(*two, "Hover selected");
        VmMenuView* menu = world.menu();
        auto* plain = qobject_cast<VmNodeCell*>(menu->tableView()->viewAtRow(0));
        auto* selected = qobject_cast<VmNodeCell*>(menu->tableView()->viewAtRow(1));
        // Either node may be in row 0, so the names are swapped when the first guess is wrong.
        if (plain->model().IsSelected) std::swap(plain, selected);

        // Hover arrives through the event loop, so the underline is waited for here and below.
        QTest::mouseMove(selected, QPoint(100, 15));
        QTRY_VERIFY(selected->nodeLabel()->isUnderlined());
        QCOMPARE(selected->nodeLabel()->textColor(), defaultPurpleColor());
        // Entering one row must also clear the row just left. The selected row loses its underline
        // but keeps its purple.
        QTest::mouseMove(plain, QPoint(100, 15));
        QTRY_VERIFY(plain->nodeLabel()->isUnderlined());
        QTRY_VERIFY(!selected->nodeLabel()->isUnderlined());
        QCOMPARE(selected->nodeLabel()->textColor(), defaultPurpleColor());

        // Scrolling a scroll view cancels the underline, the selected style stays.
        selected->addUnderline();
        // The pointer still rests on the plain row, so both rows are underlined at this moment and
        // the scroll has to clear both.
        QVERIFY(selected->nodeLabel()->isUnderlined());
        QScrollBar* bar = menu->contentScrollView()->verticalScrollBar();
        // Without room to scroll, setValue would change nothing and the checks after it would test
        // no scrolling.
        QVERIFY(bar->maximum() > 0);  // 670 + 60 does not fit the window
        bar->setValue(bar->value() + 10);
        QTRY_VERIFY(!plain->nodeLabel()->isUnderlined());
        QVERIFY(!selected->nodeLabel()->isUnderlined());
        QCOMPARE(selected->nodeLabel()->textColor(), defaultPurpleColor());
        QCOMPARE(plain->nodeLabel()->textColor(), QColor(Qt::white));
        // Puts the column back at the top, since the world is shared with later tests.
        bar->setValue(0);
    }

    void onlyUpAndDownChangeTheSelection() {
        auto one = nodeUi::startSimulator();
        auto two = nodeUi::startSimulator();
        QVERIFY(one && two);
        const vmBridge::NodeModel first = world.addNode(*one, "Key one");
        // The node added last is the selected one, so the other is where the arrow key must lead.
        const vmBridge::NodeModel selected = world.addNode(*two, "Key two");
        VmMenuView* menu = world.menu();
        // The screen and the scroll position are noted before any key is pressed. Comparing with
        // them later shows that an ignored key had no side effect either.
        QWidget* screenBefore = world.shownScreen();
        QScrollBar* bar = menu->contentScrollView()->verticalScrollBar();
        const int scrolled = bar->value();
        // The list needs the focus, as it would have in use, before keys are sent to it.
        menu->tableView()->setFocus();
        QVERIFY(menu->tableView()->hasFocus());
        // The list is ordered by server key, and each simulator's address is random.
        const int selectedRow = menu->nodeData()[0].ManagerKey == selected.ManagerKey ? 0 : 1;
        // With the selection in row 1, Down points past the end and Up leads to row 0. In row 0 it
        // is the other way round.
        const Qt::Key beyondTheEdge = selectedRow == 1 ? Qt::Key_Down : Qt::Key_Up;
        const Qt::Key towardTheOther = selectedRow == 1 ? Qt::Key_Up : Qt::Key_Down;
        // The arrow past the selected edge row and every key other than the arrows change
        // nothing.
        for (Qt::Key key : {beyondTheEdge, Qt::Key_Delete, Qt::Key_Home, Qt::Key_End,
                            Qt::Key_PageUp, Qt::Key_Left, Qt::Key_A}) {
            QTest::keyClick(menu->tableView(), key);
        }
        // Checked once after the whole series, so no key in it may have moved the selection. The
        // row count further down also shows that Delete removed no node.
        QCOMPARE(vmBridge::GetSelectedNode()->ManagerKey, selected.ManagerKey);
        QCOMPARE(world.shownScreen(), screenBefore);
        QCOMPARE(menu->tableView()->numberOfRows(), 2);
        QCOMPARE(menu->tableView()->selectedRow(), -1);
        QCOMPARE(bar->value(), scrolled);  // nor do the keys reach the scroll view

        // The other arrow selects the other node as a click on it would: a new node screen.
        QTest::keyClick(menu->tableView(), towardTheOther);
        QCOMPARE(vmBridge::GetSelectedNode()->ManagerKey, first.ManagerKey);
        QVERIFY(world.shownScreen() != screenBefore);
        // 1 - selectedRow turns row 0 into 1 and row 1 into 0.
        auto* cell = qobject_cast<VmNodeCell*>(menu->tableView()->viewAtRow(1 - selectedRow));
        QVERIFY(cell);
        QCOMPARE(cell->nodeLabel()->textColor(), defaultPurpleColor());
        QCOMPARE(bar->value(), scrolled);
    }

    void updateBadgeAndUpdateEntry() {
        VmMenuView* menu = world.menu();
        // isHidden() tells whether the badge itself is hidden, whereas isVisible() would also
        // depend on the widgets around it.
        QVERIFY(menu->updateImg()->isHidden());
        // The badge is checked right after the signal with no wait, so the menu has to react to it
        // directly.
        emit VmNotifications::shared()->ShowUpdateImg();
        QVERIFY(!menu->updateImg()->isHidden());
        // The badge starts at the first pixel after the field. A 20-pixel square has its centre 9
        // pixels below its top, so subtracting 9 lines up the two centres.
        QCOMPARE(menu->updateImg()->geometry(),
                 QRect(menu->updateField()->geometry().right() + 1,
                       menu->updateField()->geometry().center().y() - 9, 20, 20));

        // No update entry is set at this point, and the link answers with the tip that the version
        // is up to date.
        QVERIFY(VmMenuView::linkView(menu->updateField())->activateLink("VmUpdate"));
        QVERIFY(world.tips().contains("Your version is up to date"));

        int shown = 0;
        // The entry is a pair of callables. When the first returns true, the link runs the second
        // instead of showing the tip. The lambda refers to the local counter, so cleanup() must
        // clear the entry before another test can use the link.
        setMenuUpdateEntry({[] { return true; }, [&] { ++shown; }});
        QVERIFY(VmMenuView::linkView(menu->updateField())->activateLink("VmUpdate"));
        QCOMPARE(shown, 1);
    }

    void linksOpenTheCoresAddresses() {
        VmMenuView* menu = world.menu();
        // Has to exist before the first link is activated, or the address would go to the system's
        // browser.
        UrlCatcher catcher;
        // The field shows just the host name, while the link behind it carries the full address
        // from the core.
        const QString website = qs(vmBridge::GetEocLink());
        QCOMPARE(VmMenuView::linkView(menu->ecoField())->linkValues(), QStringList{website});
        QCOMPARE(VmMenuView::linkView(menu->ecoField())->attributedText().string(),
                 QUrl(website).host());
        QCOMPARE(VmMenuView::linkView(menu->HelpField())->attributedText().string(),
                 QString("Help Center"));
        QCOMPARE(VmMenuView::linkView(menu->privacyField())->linkValues(),
                 QStringList{qs(vmBridge::GetPrivacyLink())});
        QCOMPARE(VmMenuView::linkView(menu->termsField())->linkValues(),
                 QStringList{qs(vmBridge::GetTermsOfUseLink())});

        VmMenuView::linkView(menu->HelpField())->activateLink(qs(vmBridge::GetHelpLink()));
        // The help link carries its address as its value, but feedback carries a keyword that the
        // menu itself turns into the core's feedback address.
        VmMenuView::linkView(menu->feedbackField())->activateLink("VmFeedback");
        // The casts give the list a single element type, so one loop can click all the buttons.
        for (QAbstractButton* button : {static_cast<QAbstractButton*>(menu->facebookBtn()),
                                        static_cast<QAbstractButton*>(menu->twitterBtn()),
                                        static_cast<QAbstractButton*>(menu->redditBtn()),
                                        static_cast<QAbstractButton*>(menu->bitcoinBtn())}) {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        // In the order of the activations above: help, feedback, then the four buttons. The one
        // called bitcoinBtn is expected to open the GitHub link.
        const QStringList expected{QUrl(qs(vmBridge::GetHelpLink())).toString(),
                                   QUrl(qs(vmBridge::GetFeedbackLink())).toString(),
                                   QUrl(qs(vmBridge::GetFaceBookLink())).toString(),
                                   QUrl(qs(vmBridge::GetTwitterLink())).toString(),
                                   QUrl(qs(vmBridge::GetRedditLink())).toString(),
                                   QUrl(qs(vmBridge::GetGithubLink())).toString()};
        QCOMPARE(catcher.opened, expected);

        // "Licenses" opens the licences panel over the window, and nothing in the browser.
        QVERIFY(VmMenuView::linkView(menu->LicenseField())->activateLink("VmLicenses"));
        QVERIFY(world.topPanel<VmLicensesView>());
        // An unchanged count shows that the licences link was handled inside the application.
        QCOMPARE(catcher.opened.size(), expected.size());
    }

    void addButtonShowsTheStartScreen() {
        auto sim = nodeUi::startSimulator();
        QVERIFY(sim);
        world.addNode(*sim, "Present");
        // Starts from a node screen, so that finding the start screen afterwards is a real change.
        world.openNodeScreen();
        VmMenuView* menu = world.menu();
        QCOMPARE(menu->addNodeBtn()->addLabel()->text(), QString("Add new provider nodes"));
        // A click on the caption reaches the button beneath it.
        QWidget* window = world.window();
        // The caption's centre is converted to window coordinates, because childAt() below
        // searches from the window down as a real click would.
        const QPoint onCaption = menu->addNodeBtn()->addLabel()->mapTo(
            window, menu->addNodeBtn()->addLabel()->rect().center());
        QWidget* target = window->childAt(onCaption);
        // childAt() skips widgets that are transparent to the mouse, so getting the button here
        // shows that the caption lets clicks through.
        QCOMPARE(target, static_cast<QWidget*>(menu->addNodeBtn()->bgBtn()));
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, onCaption));
        QVERIFY(qobject_cast<BeginningView*>(world.shownScreen()));
        // The HUD must be up as soon as the click returns and then go away by itself, so the first
        // check does not wait and the second does.
        QVERIFY(world.hudShown());
        QTRY_VERIFY(!world.hudShown());
    }

    // As `velmora --version` prints it, drawn whole beside "Licenses" inside the column.
    void versionLabelShowsTheVersionAndTheWholeCommitId() {
        VmMenuView* menu = world.menu();
        QLabel* label = menu->versionLabel();
        // The version and the commit id are macros joined to the text at compile time, so both
        // must expand to string literals.
        QCOMPARE(label->text(), QStringLiteral("Version " VELMORA_VERSION "_" VELMORA_COMMIT_ID));
        // A label narrower than its text would be cut off, so the width is measured with the
        // label's own font.
        QVERIFY(label->width() >= QFontMetrics(label->font()).horizontalAdvance(label->text()));
        QVERIFY(label->x() > menu->LicenseField()->geometry().right());
        QVERIFY(label->geometry().right() < menu->width());
    }

    // At the largest window the column is taller than its content: one tone all the way down,
    // crossed only by the two lines.
    void columnIsOneToneAtTheLargestWindow() {
        VmMenuView* menu = world.menu();
        world.window()->resize(VmMainWindow::kMaximumSize);
        // The layout may follow the resize later, so the new height is waited for before the
        // picture is taken.
        QTRY_COMPARE(menu->height(), world.window()->centralWidget()->height());
        // If the content filled the column, no empty part below it would be left to examine and
        // the loop would prove less.
        QVERIFY(menu->height() > menu->contentView()->height());
        const QImage picture = menu->grab().toImage();
        // One row is skipped for each line, at its top, so a line thicker than one pixel would
        // fail the loop.
        const QList<int> lines{menu->titleSlider()->y(), menu->nodeSlider()->y()};
        for (int y = 0; y < picture.height(); ++y) {
            if (lines.contains(y)) continue;
            // x = 250 runs down the 20-pixel right margin, where no text or button of the column
            // reaches.
            QCOMPARE(picture.pixelColor(250, y), colorWithHexColorString("1A181D"));
        }
        // The window is shared, so it goes back to its smallest size for the tests that follow.
        world.window()->resize(VmMainWindow::kMinimumSize);
    }

    void versionAndLayout() {
        VmMenuView* menu = world.menu();
        // Builds the same text from the application's version and the core's commit id, so these
        // sources must agree with the label too.
        QCOMPARE(menu->versionLabel()->text(),
                 "Version " + ApplicationInfo::appVersion() + "_" + qs(vmBridge::GetCommidId()));
        // The label ends at 240, which leaves a right margin of 20.
        QCOMPARE(menu->versionLabel()->geometry().right() + 1, 260 - 20);
        // The two may differ in height, so their centres can be a pixel apart through rounding.
        QVERIFY(qAbs(menu->versionLabel()->geometry().center().y() -
                     menu->LicenseField()->geometry().center().y()) <= 1);
        QCOMPARE(menu->width(), 260);
        QCOMPARE(menu->nodeLabel()->text(), QString("Velmora Node Manager"));
        QCOMPARE(menu->nodeListLabel()->text(), QString("Provider node list"));
        QCOMPARE(menu->joinLabel()->text(), QString("Join us"));
        QCOMPARE(menu->iconLogo()->geometry(), QRect(20, 60, 24, 24));
        // Logo at 20, its width of 24 and a gap of 10.
        QCOMPARE(menu->nodeLabel()->x(), 54);
        QCOMPARE(menu->addNodeBtn()->size(), QSize(220, 44));
        QCOMPARE(menu->addNodeBtn()->x(), 20);
        const QList<std::pair<QWidget*, QSize>> sizes{
            {menu->HelpField(), {120, 24}},   {menu->feedbackField(), {100, 24}},
            {menu->updateField(), {125, 20}}, {menu->privacyField(), {100, 20}},
            {menu->termsField(), {100, 20}},  {menu->LicenseField(), {80, 20}},
            {menu->facebookBtn(), {30, 30}},  {menu->bitcoinBtn(), {30, 30}}};
        for (const auto& [view, size] : sizes) {
            QCOMPARE(view->size(), size);
        }
        // The website's name gets at least its 120 points, and more when it needs them.
        const QString websiteName = QUrl(qs(vmBridge::GetEocLink())).host();
        QCOMPARE(menu->ecoField()->height(), 24);
        QVERIFY(menu->ecoField()->width() >= 120);
        // Strictly wider than the name as measured in the link's font, so a long host name is not
        // cut short.
        QVERIFY(menu->ecoField()->width() >
                QFontMetrics(thinFontWithSize(16)).horizontalAdvance(websiteName));
        // bottom() is the last row inside the field, so adding 1 gives the first free row, and the
        // gap of 15 counts from there.
        QCOMPARE(menu->HelpField()->y(), menu->ecoField()->geometry().bottom() + 1 + 15);
        QCOMPARE(menu->LicenseField()->y(), menu->termsField()->geometry().bottom() + 1 + 24);
        QCOMPARE(menu->twitterBtn()->x(), menu->facebookBtn()->geometry().right() + 1 + 20);
        // Buttons 30 wide with gaps of 20 repeat every 50 pixels, so the fourth one stands at 20 +
        // 150 = 170.
        QCOMPARE(menu->bitcoinBtn()->x(), 20 + 3 * 50);
        // 670 is the height of the column without nodes, so the last line of links must end inside
        // it.
        QVERIFY(menu->LicenseField()->geometry().bottom() < 670);
    }

  private:
    // Started once in initTestCase() and reset after every test, which spares each test a start of
    // its own. Widgets taken from it should be fetched anew in each test.
    nodeUi::World world;
};

// Supplies main() for this test program. The .moc include below serves both Q_OBJECT classes
// defined here, the catcher and the test.
QTEST_MAIN(TestVmMenuView)
#include "TestVmMenuView.moc"
