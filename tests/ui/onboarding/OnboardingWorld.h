// The real program's window over a node database in a temp folder, and watchdog simulators
// in-process. The watchdog port is fixed at 9080, so each simulator takes a random address in
// 127.0.0.0/8 (never .0.0.1, where a person may run one).
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <memory>
#include <string>

#include "bridge/VelmoraBridge.h"
#include "kit/VmShared.h"
#include "kit/VmTips.h"
#include "kit/VmWindowManager.h"
#include "popups/PopView.h"
#include "popups/VmHUDView.h"
#include "popups/VmMessagePanels.h"
#include "shell/AppDelegate.h"
#include "shell/VmCoreWiring.h"
#include "shell/VmHomeContainerView.h"
#include "shell/VmMainWindow.h"
#include "toast/VmToast.h"
#include "watchdogSimCore.h"

namespace onboardingTest {

inline QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// A simulator serving on its own loopback address; null when none was free.
inline std::unique_ptr<watchdogSim::WatchdogSimulator> startSimulator() {
    return watchdogSim::StartOnRandomLoopbackAddress(9080);
}

// Clicks whatever widget a real click at this point of `view` would reach.
inline void clickAt(QWidget* view, QPoint point) {
    QWidget* target = view->childAt(point);
    if (!target) target = view;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(view, point));
}

// Clicks the middle of the button.
inline void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

class World {
  public:
    // Call from initTestCase: a private database, the wired window layer and the window.
    void start() {
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
            qputenv(name, QDir(home_.path()).filePath(QString::fromLatin1(name)).toLocal8Bit());
        }
        qputenv("TZ", "Europe/Berlin");
        wireWindowLayer();
        delegate_ = std::make_unique<AppDelegate>();
        delegate_->applicationDidFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
    }

    // Call from cleanup: lets running operations end, closes panels and toasts, forgets
    // every node and shows the start screen.
    void reset() {
        QThreadPool::globalInstance()->waitForDone(60000);
        QTest::qWait(400);  // answers of the paste step are applied 0.3 s after they return
        for (PopView* popup : content()->findChildren<PopView*>(Qt::FindDirectChildrenOnly)) {
            popup->setAnimatedEnable(false);
            popup->removeSelf();
        }
        for (QWidget* toast : vm_activeToasts(content()))
            toast->deleteLater();
        for (const vmBridge::NodeModel& node : vmBridge::GetNodeList())
            vmBridge::DeleteNodeByKeyAndAutoSelect(node.ManagerKey);
        qputenv("TZ", "Europe/Berlin");
        showStartScreen();
        QTest::qWait(50);
    }

    VmMainWindow* window() const { return delegate_ ? delegate_->window() : nullptr; }
    QWidget* content() const { return mainContentView(); }
    QWidget* shownScreen() const { return homeContainer()->shownView(); }
    template <typename Screen>
    Screen* screen() const {
        return qobject_cast<Screen*>(shownScreen());
    }

    bool hudShown() const {
        VmHUDView* hud = VmHUDView::shareHUDView();
        return hud->parentWidget() == content() && hud->removeLock() == 1 && hud->isVisible();
    }
    // The topmost shown panel of that kind on the content view, null when none is shown.
    template <typename Panel>
    Panel* topPanel() const {
        Panel* found = nullptr;
        for (QObject* child : content()->children()) {
            auto* panel = qobject_cast<Panel*>(child);
            if (panel && panel->removeLock() == 1 &&
                static_cast<PopView*>(panel) != VmHUDView::shareHUDView())
                found = panel;
        }
        return found;
    }
    QStringList tips() const {
        QStringList messages;
        for (QWidget* toast : vm_activeToasts(content())) {
            if (auto* tip = qobject_cast<VmTips*>(toast)) messages.append(tip->message());
        }
        return messages;
    }
    // The alert sheet's message, empty when none is open.
    QString alertSheetText() const {
        auto* sheet = topPanel<VmAlertSheetView>();
        return sheet ? sheet->titleLabel()->text() : QString();
    }

  private:
    QTemporaryDir home_;
    std::unique_ptr<AppDelegate> delegate_;
};

}  // namespace onboardingTest
