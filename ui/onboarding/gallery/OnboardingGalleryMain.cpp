// Renders the start screen, the step guide and the add-outcome screen in their states to PNG
// files, over a node database in a temp folder (nothing is sent anywhere):
//   velmora-gallery-onboarding [output folder]   (default: the build's gallery/ folder)
// Each state is saved twice: the window as a person sees it, and the whole screen ("-full").
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <cstdio>

#include "bridge/VelmoraBridge.h"
#include "gallery/GalleryStart.h"
#include "gallery/GalleryWait.h"
#include "kit/VmButtons.h"
#include "kit/VmPasteView.h"
#include "kit/VmShared.h"
#include "kit/VmTextField.h"
#include "kit/VmViewExtensions.h"
#include "onboarding/AddedSucceedView.h"
#include "onboarding/BeginningView.h"
#include "onboarding/FirstStepView.h"
#include "onboarding/SecStepView.h"
#include "onboarding/StepProcessView.h"
#include "onboarding/ThirdStepView.h"
#include "onboarding/VmPasteField.h"
#include "onboarding/VmPlayerView.h"
#include "onboarding/VmSshInstallPopupView.h"
#include "popups/PopView.h"
#include "popups/VmHUDView.h"
#include "popups/VmMessagePanels.h"
#include "popups/VmToggleBtnView.h"
#include "shell/AppDelegate.h"
#include "shell/VmApplication.h"
#include "shell/VmCoreWiring.h"
#include "shell/VmHomeContainerView.h"
#include "shell/VmMainWindow.h"

namespace {

class Gallery {
  public:
    Gallery(const QString& folder, QWidget* window) : folder_(folder), window_(window) {}

    void save(const QString& name, int settleMs = 450) {
        settle(settleMs);
        auditAccessibleTree("velmora-gallery-onboarding", window_, name);
        write(window_->grab(), name);
        if (QWidget* screen = homeContainer()->shownView())
            write(screen->grab(), name + QStringLiteral("-full"));
    }
    // What the display shows of the window: the video is drawn by a native child window that a
    // widget grab cannot see.
    void saveFromScreen(const QString& name, int settleMs) {
        settle(settleMs);
        auditAccessibleTree("velmora-gallery-onboarding", window_, name);
        write(window_->screen()->grabWindow(window_->winId()), name);
    }
    int written() const { return written_; }

  private:
    void write(const QPixmap& picture, const QString& name) {
        const QString path = folder_.filePath(name + QStringLiteral(".png"));
        if (!picture.save(path)) {
            std::fprintf(stderr, "velmora-gallery-onboarding: cannot write %s\n", qPrintable(path));
            return;
        }
        std::printf("%s\n", qPrintable(path));
        ++written_;
    }

    QDir folder_;
    QWidget* window_;
    int written_ = 0;
};

void closePanel(PopView* popup) {
    if (!popup) return;
    popup->setAnimatedEnable(false);
    popup->removeSelf();
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    if (!prepareGalleryRun("velmora-gallery-onboarding", home)) return 1;
    QApplication app(argc, argv);
    configureApplicationIdentity();

    const QString folder = galleryFolder("velmora-gallery-onboarding", argc, argv);
    if (folder.isEmpty()) return 1;

    wireWindowLayer();
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    VmMainWindow* window = delegate.window();
    window->resize(VmMainWindow::kMaximumSize);
    Gallery gallery(folder, window);

    // Start screen, its card under the mouse, and the refused region.
    gallery.save(QStringLiteral("onboarding-start"));
    auto* start = qobject_cast<BeginningView*>(homeContainer()->shownView());
    vm_setBackgroundColor(start->startCardOverlay(), QColor(0x50, 0x48, 0x5C));
    gallery.save(QStringLiteral("onboarding-start-card-hover"));
    qputenv("TZ", "Asia/Shanghai");
    start->startCreateNodeAction();
    gallery.save(QStringLiteral("onboarding-start-region-refused"));
    closePanel(mainContentView()->findChild<VmAlertSheetView*>());
    qputenv("TZ", "Europe/Berlin");

    // Step 1 with its still, and the video panel playing.
    start->startCreateNodeAction();
    auto* guide = qobject_cast<StepProcessView*>(homeContainer()->shownView());
    if (!guide) return 1;
    gallery.save(QStringLiteral("onboarding-step1"));
    PopView* video = showStepVideoPanel();
    gallery.saveFromScreen(QStringLiteral("onboarding-step1-video-panel"), 4000);
    closePanel(video);

    // Step 2 and its copy tip.
    guide->showSecStepView();
    gallery.save(QStringLiteral("onboarding-step2"));
    guide->secondStepView()->pasteView()->CpBtn()->click();
    gallery.save(QStringLiteral("onboarding-step2-copied"), 200);

    // Step 2's "Install it for me" panel, logging in with a password and with a key file.
    guide->secondStepView()->showSshInstall();
    auto* install = mainContentView()->findChild<VmSshInstallPopupView*>();
    if (!install) return 1;
    gallery.save(QStringLiteral("onboarding-step2-install-for-me"));
    install->methodToggle()->openList();
    for (QAbstractButton* item : mainContentView()->findChildren<QAbstractButton*>()) {
        if (item->text() == QStringLiteral("Key file") && item->isVisible()) {
            item->click();
            break;
        }
    }
    gallery.save(QStringLiteral("onboarding-step2-install-for-me-key-file"));
    closePanel(install);

    // Step 3: empty, with a pasted key and the error line, and busy.
    settle(3000);  // the tip fades
    guide->showThirdStepView();
    ThirdStepView* third = guide->thirdStepView();
    gallery.save(QStringLiteral("onboarding-step3"));
    third->cmdLabel()->setText(
        QStringLiteral("vmnm://?ip=203.0.113.7&k=Qm7tLp2Wx9Rb-Kd4Nf_Hs8Jc3Vg6Zy5Te1Ua0Ok2Piw"));
    third->showError(QStringLiteral("Please check the text to make sure your copy is correct."));
    gallery.save(QStringLiteral("onboarding-step3-error"));
    VmHUDView::showHUDViewOn(mainContentView());
    gallery.save(QStringLiteral("onboarding-step3-busy"));
    VmHUDView::hideHUD();
    settle(400);

    // The add-outcome screen: fresh, with the name-taken warning, a long name and the list.
    auto* outcome = new AddedSucceedView;
    vmBridge::NodeModel node;
    node.ManagerKey = "vmnm://?ip=203.0.113.7&k=gallery";
    node.NodeIp = "203.0.113.7";
    node.NodeKey = "gallery-connection-key";
    outcome->setNode(node);
    homeContainer()->showView(outcome);
    gallery.save(QStringLiteral("onboarding-outcome"));
    outcome->nameInputingField()->setText(QStringLiteral("Tokyo"));
    outcome->showAlertView();
    gallery.save(QStringLiteral("onboarding-outcome-name-taken"));
    outcome->nameInputingField()->setText(
        QStringLiteral("A very long friendly name for the node in the Frankfurt data centre, "
                       "rented for the whole family and a few friends"));
    outcome->nameInputingField()->setCursorPosition(0);
    gallery.save(QStringLiteral("onboarding-outcome-long-name"));
    outcome->toggle()->openList();
    gallery.save(QStringLiteral("onboarding-outcome-permission-list"));

    std::printf("velmora-gallery-onboarding: %d pictures in %s\n", gallery.written(),
                qPrintable(folder));
    return galleryExitStatus();
}
