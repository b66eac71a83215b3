// The real program's window over a node database in a temp folder, and watchdog simulators
// in-process. The watchdog port is fixed at 9080, so each simulator takes a random address
// in 127.0.0.0/8 (never .0.0.1 or .0.0.2, where a person may run one).
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <memory>
#include <string>

#include "bridge/VelmoraBridge.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmNotifications.h"
#include "kit/VmShared.h"
#include "kit/VmTips.h"
#include "kit/VmWindowManager.h"
#include "menu/VmMenuView.h"
#include "node/VmNodeManagerView.h"
#include "node/VmNodeMixView.h"
#include "popups/PopView.h"
#include "popups/VmHUDView.h"
#include "popups/VmPopupCore.h"
#include "popups/VmPopupShow.h"
#include "shell/AppDelegate.h"
#include "shell/VmApplication.h"
#include "shell/VmCoreWiring.h"
#include "shell/VmHomeContainerView.h"
#include "shell/VmMainWindow.h"
#include "toast/VmToast.h"
#include "watchdogSimCore.h"

namespace nodeUi {

inline QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// A simulator serving on its own loopback address; null when none was free.
inline std::unique_ptr<watchdogSim::WatchdogSimulator> startSimulator() {
    return watchdogSim::StartOnRandomLoopbackAddress(9080);
}

class World {
  public:
    // Call from initTestCase: a private database, the program's identity, the wired window layer
    // and the window.
    void start() {
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
            qputenv(name, QDir(home_.path()).filePath(QString::fromLatin1(name)).toLocal8Bit());
        }
        configureApplicationIdentity();
        wireWindowLayer();
        // The licences page is a local one: nothing is fetched.
        VmPopupCoreCalls popups = popupCoreCalls();
        popups.GetServerLicensesWebsiteUrl = [] {
            return QStringLiteral("data:text/html,<p>licences</p>");
        };
        setPopupCoreCalls(popups);
        delegate_ = std::make_unique<AppDelegate>();
        delegate_->applicationDidFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
    }

    // Call from cleanup: lets running operations end, closes the panels, forgets every node
    // and shows the start screen.
    void reset() {
        vmBridge::SetNetworkReachableForTest(std::nullopt);
        QThreadPool::globalInstance()->waitForDone(30000);
        QTest::qWait(700);  // answers are applied half a second after they return
        hideHud();
        for (PopView* popup : content()->findChildren<PopView*>(Qt::FindDirectChildrenOnly)) {
            if (popup == VmHUDView::shareHUDView()) continue;
            popup->setAnimatedEnable(false);
            popup->removeSelf();
        }
        for (QWidget* toast : vm_activeToasts(content()))
            toast->deleteLater();
        for (const vmBridge::NodeModel& node : vmBridge::GetNodeList()) {
            vmBridge::DeleteNodeByKeyAndAutoSelect(node.ManagerKey);
        }
        menu()->updateTbaleView();
        showStartScreen();
        QTest::qWait(50);
    }

    VmMainWindow* window() const { return delegate_ ? delegate_->window() : nullptr; }
    QWidget* content() const { return mainContentView(); }
    VmMenuView* menu() const { return window()->findChild<VmMenuView*>(); }
    QWidget* shownScreen() const { return homeContainer()->shownView(); }
    VmNodeManagerView* nodeScreen() const {
        return qobject_cast<VmNodeManagerView*>(shownScreen());
    }

    // Adds the simulator's server the way the paste step does, and selects it.
    vmBridge::NodeModel addNode(watchdogSim::WatchdogSimulator& sim, const QString& name,
                                bool isPublic = false) {
        const vmBridge::GetNodeInfo got = vmBridge::GetVmServerConnectKey(sim.ServerKeyText());
        vmBridge::NodeModel node;
        node.ManagerKey = sim.ServerKeyText();
        node.NodeKey = got.NodeKey;
        node.NodeIp = got.NodeIp;
        node.NodeName = name.toStdString();
        node.Public = isPublic;
        const vmBridge::AddServerErrorInfo added = vmBridge::AddServer(node);
        if (!got.ErrInfo.empty() || !added.ErrContent.empty()) {
            qWarning("adding a node failed: %s %s", got.ErrInfo.c_str(), added.ErrContent.c_str());
        }
        emit VmNotifications::shared()->UpdateNodeTables();
        return *vmBridge::GetSelectedNode();
    }

    // The node screen of the selected node, once its first refresh has been answered.
    VmNodeManagerView* openNodeScreen() {
        homeContainer()->showView(new VmNodeManagerView);
        VmNodeManagerView* screen = nodeScreen();
        if (screen) waitForRefresh(screen);
        return screen;
    }

    static bool waitForRefresh(VmNodeManagerView* screen) {
        QAbstractButton* refresh = screen->mixStatusView()->actBtn();
        return QTest::qWaitFor([refresh] { return refresh->isEnabled(); }, 20000);
    }

    // The topmost panel of that kind on the content view, null when none is shown.
    template <typename Panel>
    Panel* topPanel() const {
        Panel* found = nullptr;
        for (QObject* child : content()->children()) {
            auto* panel = qobject_cast<Panel*>(child);
            if (panel && panel->removeLock() == 1) found = panel;
        }
        return found;
    }
    int panelCount() const {
        int count = 0;
        for (QObject* child : content()->children()) {
            auto* panel = qobject_cast<PopView*>(child);
            if (panel && panel->removeLock() == 1 && panel != VmHUDView::shareHUDView()) ++count;
        }
        return count;
    }
    bool hudShown() const {
        VmHUDView* hud = VmHUDView::shareHUDView();
        return hud->parentWidget() == content() && hud->removeLock() == 1;
    }
    QStringList tips() const {
        QStringList messages;
        for (QWidget* toast : vm_activeToasts(content())) {
            if (auto* tip = qobject_cast<VmTips*>(toast)) messages.append(tip->message());
        }
        return messages;
    }

  private:
    QTemporaryDir home_;
    std::unique_ptr<AppDelegate> delegate_;
};

}  // namespace nodeUi
