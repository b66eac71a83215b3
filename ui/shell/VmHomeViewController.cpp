#include "shell/VmHomeViewController.h"

#include <QShortcut>

#include "kit/VmColor.h"
#include "kit/VmFlipView.h"
#include "kit/VmKeyboardAccess.h"
#include "kit/VmShared.h"
#include "kit/VmViewExtensions.h"
#include "kit/VmWindowManager.h"
#include "popups/VmHUDView.h"
#include "shell/VmHomeContainerView.h"
#include "shell/VmNodeStoreWatch.h"
#include "shell/VmScreens.h"
#include "shell/VmShellCore.h"
#include "toast/VmToastManager.h"

VmHomeViewController::VmHomeViewController(QObject* parent)
    : QObject(parent), view_(new VmFlipView) {
    view_->setObjectName(QStringLiteral("homeView"));
    if (QWidget* window = VmWindowManager::sharedManager()->window()) view_->resize(window->size());
    viewDidLoad();
}

void VmHomeViewController::viewDidLoad() {
    vm_setBackgroundColor(view_, colorWithHexColorString("1A1A1A"));
    // Tips centre over the content area, to the right of the side menu.
    VmToastManager::sharedStyle().horizontalPadding = 130;
    QWidget* menu = menuView();
    VmHomeContainerView* container = containerView();
    // Both of them show stored nodes, which other programs may change.
    new VmNodeStoreWatch(this);
    vm_onResize(view_, this, [this, menu, container] {
        menu->setGeometry(0, 0, kMenuWidth, view_->height());
        container->setGeometry(kMenuWidth, 0, std::max(0, view_->width() - kMenuWidth),
                               view_->height());
    });
}

namespace {

// "Add new provider nodes": a short busy overlay and a fresh start screen.
void addNewNode() {
    if (QWidget* content = mainContentView()) VmHUDView::showHUDViewOn(content);
    runOnMainAfter(0.2, [] { VmHUDView::hideHUD(); });
    showStartScreen();
}

}  // namespace

QWidget* VmHomeViewController::menuView() {
    if (!menuView_) {
        menuView_ = screenMakers().menuView(addNewNode);
        menuView_->setParent(view_);
        menuView_->show();
        // Ctrl+N is "Add new provider nodes", except under a pop-up or the busy overlay.
        auto* addShortcut = new QShortcut(QKeySequence::New, view_);
        connect(addShortcut, &QShortcut::activated, this, [this] {
            if (!vm_topModalScope(view_)) addNewNode();
        });
    }
    return menuView_;
}

VmHomeContainerView* VmHomeViewController::containerView() {
    if (!containerView_) {
        containerView_ = new VmHomeContainerView(view_);
        setHomeContainer(containerView_);
        const auto& core = shellCoreCalls();
        const bool hasNode = core.hasSelectedNode && core.hasSelectedNode();
        containerView_->showView(hasNode ? screenMakers().nodeScreen()
                                         : screenMakers().startScreen());
        containerView_->show();
    }
    return containerView_;
}
