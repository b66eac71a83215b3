// Renders the side menu and the node screen in their states to PNG files, over a node
// database in a temp folder and watchdog simulators on loopback addresses of their own:
//   velmora-gallery-nodes [output folder]   (default: the build's gallery/ folder)
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>
#include <cstdio>
#include <functional>
#include <memory>

#include "bridge/VelmoraBridge.h"
#include "gallery/GalleryStart.h"
#include "gallery/GalleryWait.h"
#include "kit/VmAlertView.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmImage.h"
#include "kit/VmNotifications.h"
#include "kit/VmShared.h"
#include "menu/VmMenuView.h"
#include "menu/VmNodeCell.h"
#include "menu/VmTableView.h"
#include "node/VmNodeManagerView.h"
#include "node/VmNodeMixView.h"
#include "popups/PopView.h"
#include "popups/VmMessagePanels.h"
#include "popups/VmNoticePopView.h"
#include "popups/VmPopupShow.h"
#include "shell/AppDelegate.h"
#include "shell/VmApplication.h"
#include "shell/VmCoreWiring.h"
#include "shell/VmHomeContainerView.h"
#include "shell/VmMainWindow.h"
#include "watchdogSimCore.h"

namespace {

using Simulator = watchdogSim::WatchdogSimulator;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Waits (bounded) until the condition holds, letting the window work meanwhile.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 20000) {
    // Counts the pauses asked for, not the time that passed, so the default limit is 400 rounds of
    // 50 ms and can last longer if the condition itself is slow. The check after the loop catches
    // a condition that came true during the last pause.
    for (int waited = 0; waited < milliseconds; waited += 50) {
        if (condition()) return true;
        settle(50);
    }
    return condition();
}

// The watchdog port is fixed at 9080: each simulator takes its own loopback address.
std::unique_ptr<Simulator> startSimulator() {
    return watchdogSim::StartOnRandomLoopbackAddress(9080);
}

// Asks the simulator's key for its connection key and address, then stores the node with them. The
// menu is told to reload whatever the outcome, and the result is true only when both calls left
// their error text empty.
bool addNode(Simulator& sim, const QString& name, bool isPublic) {
    const vmBridge::GetNodeInfo got = vmBridge::GetVmServerConnectKey(sim.ServerKeyText());
    vmBridge::NodeModel node;
    node.ManagerKey = sim.ServerKeyText();
    node.NodeKey = got.NodeKey;
    node.NodeIp = got.NodeIp;
    node.NodeName = name.toStdString();
    node.Public = isPublic;
    const vmBridge::AddServerErrorInfo added = vmBridge::AddServer(node);
    emit VmNotifications::shared()->UpdateNodeTables();
    return got.ErrInfo.empty() && added.ErrContent.empty();
}

// Takes the pictures of one window and keeps the run's tally. The window is borrowed, so it has to
// outlive this object. A picture that cannot be written sets failed_ and the run goes on, so one
// bad file does not cost the remaining pictures.
class Gallery {
  public:
    Gallery(QWidget* window, const QString& folder) : window_(window), folder_(folder) {}

    void save(const QString& name) {
        // Gives running animations and pending layout time to finish before the window is checked
        // and grabbed.
        settle(450);
        auditAccessibleTree("velmora-gallery-nodes", window_, name);
        const QString path = folder_.filePath(name + QStringLiteral(".png"));
        if (!window_->grab().save(path)) {
            std::fprintf(stderr, "velmora-gallery-nodes: cannot write %s\n", qPrintable(path));
            failed_ = true;
            return;
        }
        std::printf("%s\n", qPrintable(path));
        ++written_;
    }
    int written() const { return written_; }
    bool failed() const { return failed_; }

  private:
    QWidget* window_;
    QDir folder_;
    int written_ = 0;
    bool failed_ = false;
};

void closePanels() {
    // findChildren returns a list of its own, so panels can be removed while the loop runs.
    // Animation is switched off before the removal so that a closing panel does not linger into
    // the next picture.
    for (PopView* popup : mainContentView()->findChildren<PopView*>(Qt::FindDirectChildrenOnly)) {
        popup->setAnimatedEnable(false);
        popup->removeSelf();
    }
}

// Puts a new screen for the selected node into the container and waits until its status button is
// enabled again, which is how the end of a refresh shows. The wait is bounded and its result is
// ignored, so a node that does not answer still yields a screen. Callers replace their old pointer
// with the one returned.
VmNodeManagerView* showSelectedNode() {
    homeContainer()->showView(new VmNodeManagerView);
    auto* screen = qobject_cast<VmNodeManagerView*>(homeContainer()->shownView());
    waitFor([screen] { return screen->mixStatusView()->actBtn()->isEnabled(); });
    return screen;
}

VmNodeCell* cellNamed(VmMenuView* menu, const QString& name) {
    for (int row = 0; row < menu->tableView()->numberOfRows(); ++row) {
        auto* cell = qobject_cast<VmNodeCell*>(menu->tableView()->viewAtRow(row));
        // qobject_cast gives null for a row view of another type, and such rows are skipped. If
        // two nodes share a name, the first row wins.
        if (cell && qs(cell->model().NodeName) == name) return cell;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    // Declared before the application and the delegate, so it is destroyed after them and the temp
    // folder is still there while they shut down.
    QTemporaryDir home;
    if (!prepareGalleryRun("velmora-gallery-nodes", home)) return 1;
    QApplication app(argc, argv);
    configureApplicationIdentity();
    const QString folder = galleryFolder("velmora-gallery-nodes", argc, argv);
    if (folder.isEmpty()) return 1;

    wireWindowLayer();
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    VmMainWindow* window = delegate.window();
    window->resize(VmMainWindow::kMinimumSize);
    Gallery gallery(window, folder);
    auto* menu = window->findChild<VmMenuView*>();

    gallery.save(QStringLiteral("menu-empty"));

    const QString longName =
        QStringLiteral("Frankfurt am Main primary provider node for the whole team");
    auto tokyo = startSimulator();
    auto frankfurt = startSimulator();
    auto singapore = startSimulator();
    // The null checks come first in the chain, so addNode is reached only with three running
    // simulators. The order of adding matters too: Tokyo goes in last, and the first pictures
    // count on it being the selected node without a SelectNode call.
    if (!tokyo || !frankfurt || !singapore || !addNode(*singapore, "Singapore", false) ||
        !addNode(*frankfurt, longName, true) || !addNode(*tokyo, "Tokyo", false)) {
        std::fprintf(stderr, "velmora-gallery-nodes: cannot add the fixture nodes\n");
        return 1;
    }

    // Tokyo is selected: the plain node screen, then with the refresh still running.
    VmNodeManagerView* screen = showSelectedNode();
    gallery.save(QStringLiteral("node-active"));
    // The answer takes 3 seconds while save pauses for 450 ms, so the picture falls in the middle
    // of the refresh.
    tokyo->SetAnswerDelay(std::chrono::seconds(3));
    tokyo->SetMisbehaviour(watchdogSim::Misbehaviour::SlowAnswer);
    screen->mixStatusView()->refresh();
    gallery.save(QStringLiteral("node-refreshing"));
    // The slow answer has to arrive before the simulator is set back and the next states are
    // shown, otherwise the button would still be disabled in them.
    waitFor([screen] { return screen->mixStatusView()->actBtn()->isEnabled(); });
    tokyo->SetMisbehaviour(watchdogSim::Misbehaviour::None);

    screen->renameView()->show();
    gallery.save(QStringLiteral("node-caption-rename"));
    screen->renameView()->hide();
    screen->removeView()->show();
    gallery.save(QStringLiteral("node-caption-remove"));
    screen->removeView()->hide();

    // The three handlers share one member function type, which lets them sit in one list. Each
    // notice is closed before the next is opened so that the pictures do not show them stacked.
    for (auto [name, open] :
         {std::pair{"node-notice-reset", &VmNodeManagerView::resetClick},
          std::pair{"node-notice-permission", &VmNodeManagerView::changePermiss},
          std::pair{"node-notice-remove", &VmNodeManagerView::removeClick}}) {
        (screen->*open)();
        gallery.save(QString::fromLatin1(name));
        closePanels();
    }
    showHud();
    gallery.save(QStringLiteral("node-busy"));
    hideHud();

    // A server that refuses the key reset: the key row's warning line.
    tokyo->SetErrorText("[ResetVpnServerConnectKey] the key store on the server is read-only");
    tokyo->SetMisbehaviour(watchdogSim::Misbehaviour::ErrorAnswer);
    // resetClick only opens the notice; the click on its confirm button is what starts the reset
    // that the simulator answers with the error text set above.
    screen->resetClick();
    if (auto* notice = mainContentView()->findChild<VmNoticePopView*>())
        notice->confirmBtn()->click();
    waitFor([screen] { return screen->mixKeyView()->alertView()->isVisible(); });
    // The warning can appear while background work is still running, so the picture and the
    // simulator's return to normal wait for an idle thread pool.
    waitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; });
    gallery.save(QStringLiteral("node-reset-error"));
    tokyo->SetMisbehaviour(watchdogSim::Misbehaviour::None);

    // The long-named public node, and the menu's hover underline and update badge.
    vmBridge::SelectNode(frankfurt->ServerKeyText());
    menu->updateTbaleView();
    screen = showSelectedNode();
    if (VmNodeCell* cell = cellNamed(menu, "Tokyo")) cell->addUnderline();
    emit VmNotifications::shared()->ShowUpdateImg();
    gallery.save(QStringLiteral("node-long-name-public-menu-hover-badge"));

    // A stopped server: red dot, "Inactive" and the warning line with the message.
    vmBridge::SelectNode(singapore->ServerKeyText());
    menu->updateTbaleView();
    // Stopped before the screen is built, so the screen's first query already meets a dead server.
    singapore->Stop();
    screen = showSelectedNode();
    gallery.save(QStringLiteral("node-inactive-warning"));

    // A server that never answers: its removal ends in a network failure, the network panel,
    // then the offer to remove the node from this list only.
    vmBridge::SelectNode(tokyo->ServerKeyText());
    menu->updateTbaleView();
    screen = showSelectedNode();
    // Set only after the screen has finished its refresh, so that the removal is the request that
    // fails and not the query for the node's state.
    tokyo->SetMisbehaviour(watchdogSim::Misbehaviour::NoAnswer);
    screen->removeClick();
    if (auto* notice = mainContentView()->findChild<VmNoticePopView*>())
        notice->confirmBtn()->click();
    // Allows 60 seconds instead of the usual 20, since the panel comes up only after the
    // unanswered request has been given up.
    waitFor([] { return mainContentView()->findChild<VmNetWorkView*>() != nullptr; }, 60000);
    gallery.save(QStringLiteral("node-remove-network-error"));
    // Confirming the network panel leads to the offer, which is awaited next. The offer itself is
    // closed without a confirm click.
    if (auto* panel = mainContentView()->findChild<VmNetWorkView*>()) panel->confirmClick();
    waitFor([] { return mainContentView()->findChild<VmNoticePopView*>() != nullptr; });
    gallery.save(QStringLiteral("node-remove-offer"));
    closePanels();
    tokyo->SetMisbehaviour(watchdogSim::Misbehaviour::None);

    // A long list: the menu grows and scrolls.
    std::vector<std::unique_ptr<Simulator>> more;
    for (int i = 1; i <= 9; ++i) {
        more.push_back(startSimulator());
        if (more.back()) addNode(*more.back(), QStringLiteral("Provider node %1").arg(i), false);
    }
    screen = showSelectedNode();
    gallery.save(QStringLiteral("menu-many-nodes"));
    QScrollBar* bar = menu->contentScrollView()->verticalScrollBar();
    // The range is read after the previous save, whose pause let the menu lay out its new rows;
    // read earlier, the maximum could still be that of the short list.
    bar->setValue(bar->maximum());
    gallery.save(QStringLiteral("menu-many-nodes-scrolled"));

    // Lets background work finish before the simulators and the application it may use are
    // destroyed.
    waitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; });
    std::printf("velmora-gallery-nodes: %d pictures in %s\n", gallery.written(),
                qPrintable(folder));
    // A picture that could not be written outweighs the shared gallery status.
    return gallery.failed() ? 1 : galleryExitStatus();
}
