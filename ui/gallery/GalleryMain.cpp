// Renders the main window's start screen and every pop-up panel over it, using fixture data
// and a node database in a temp folder, to PNG files:
//   velmora-gallery [output folder]   (default: the build's gallery/ folder)
// scripts/gallery.sh runs it with the onboarding, node-screen and update galleries.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <cstdio>
#include <utility>

#include "GalleryFixtures.h"
#include "bridge/VelmoraBridge.h"
#include "gallery/GalleryStart.h"
#include "gallery/GalleryWait.h"
#include "kit/VmShared.h"
#include "popups/PopView.h"
#include "popups/VmHUDView.h"
#include "popups/VmInputingErrorView.h"
#include "popups/VmLicensesView.h"
#include "popups/VmMessagePanels.h"
#include "popups/VmNoticePopView.h"
#include "popups/VmPassphrasePopupView.h"
#include "popups/VmPopupShow.h"
#include "popups/VmRenamePopupView.h"
#include "popups/VmShareView.h"
#include "shell/AppDelegate.h"
#include "shell/VmApplication.h"
#include "shell/VmCoreWiring.h"
#include "shell/VmHomeContainerView.h"
#include "shell/VmMainWindow.h"

namespace {

// Saves pictures of a window into one folder and counts those written.
class Gallery {
  public:
    explicit Gallery(const QString& folder) : folder_(folder) {}

    // Lets the window settle, runs the accessibility check and then writes name.png. The check
    // comes before the picture, so its findings are reported even when the file cannot be written;
    // false means only that writing failed.
    bool save(QWidget* window, const QString& name) {
        settle(450);
        auditAccessibleTree("velmora-gallery", window, name);
        const QString path = folder_.filePath(name + QStringLiteral(".png"));
        // What the X server shows: web views are composed there, not in a widget grab.
        QPixmap picture;
        if (QScreen* screen = window->screen()) picture = screen->grabWindow(window->winId());
        // Used when there is no screen or its grab gave nothing; the widget then draws itself.
        if (picture.isNull()) picture = window->grab();
        if (!picture.save(path)) {
            std::fprintf(stderr, "velmora-gallery: cannot write %s\n", qPrintable(path));
            return false;
        }
        std::printf("%s\n", qPrintable(path));
        ++written_;
        return true;
    }
    int written() const { return written_; }

  private:
    QDir folder_;
    int written_ = 0;
};

// Accepts null, so a panel that was not shown needs no check by the caller. Animation is turned
// off first so that a closing panel does not linger into the next picture.
void closeAll(PopView* popup) {
    if (!popup) return;
    popup->setAnimatedEnable(false);
    popup->removeSelf();
}

}  // namespace

int main(int argc, char** argv) {
    // Declared before the application and the windows, so the temporary folder is removed only
    // after they are destroyed.
    QTemporaryDir home;
    if (!prepareGalleryRun("velmora-gallery", home)) return 1;
    QApplication app(argc, argv);
    configureApplicationIdentity();

    const QString folder = galleryFolder("velmora-gallery", argc, argv);
    if (folder.isEmpty()) return 1;
    Gallery gallery(folder);

    wireWindowLayer();
    // Must follow wireWindowLayer(), as it replaces hooks that the wiring sets. False means no
    // node is selected, which suits the start screen.
    installFixtureCore(false);
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    VmMainWindow* window = delegate.window();
    // One fixed size keeps the pictures comparable between runs.
    window->resize(VmMainWindow::kMinimumSize);
    gallery.save(window, "shell-start-screen");

    PopView* popup = showNoticePopup(QStringLiteral("Remove the server"),
                                     QStringLiteral("Are you sure you want to remove this "
                                                    "server from the list?"),
                                     nullptr);
    gallery.save(window, "popup-notice");
    closeAll(popup);

    auto* rename = showRenamePopup(kFixtureManagerKey, QStringLiteral("Tokyo node"), nullptr);
    gallery.save(window, "popup-rename");
    // Empties the field of the panel already open, to show it without a name.
    rename->renameView()->setFieldContent(QString());
    gallery.save(window, "popup-rename-empty");
    rename->renameView()->setFieldContent(QStringLiteral("Tokyo node"));
    // Calls the confirm handler directly instead of clicking a button. The fixture refuses every
    // rename, which provides the error for the next picture.
    rename->confirmBlock(rename->renameView(), rename);
    gallery.save(window, "popup-rename-error");
    closeAll(rename);

    popup = showSharePopup(kFixtureKey);
    gallery.save(window, "popup-share");
    closeAll(popup);

    // The backup passphrase panels, shown as the menu's export and import show them.
    for (const auto& [purpose, name] :
         {std::pair{VmPassphrasePopupView::Purpose::Export, "popup-passphrase-export"},
          std::pair{VmPassphrasePopupView::Purpose::Import, "popup-passphrase-import"}}) {
        auto* passphrase = new VmPassphrasePopupView(purpose);
        passphrase->setAutoRemoveEnable(false);
        passphrase->showPopViewOn(mainContentView());
        gallery.save(window, name);
        closeAll(passphrase);
    }

    popup = showNetworkErrorPopup();
    gallery.save(window, "popup-network-error");
    closeAll(popup);

    popup = showUpdateFailPopup(mainContentView());
    gallery.save(window, "popup-update-failed");
    closeAll(popup);

    VmLicensesView* licences = showLicensesPopup();
    // The web view comes once the panel has appeared.
    if (licences) waitForSignal(licences, SIGNAL(webViewReady()), 15000);
    // Checked again, because the first wait can run out before there is a web view.
    if (licences && licences->webView()) {
        waitForSignal(licences->webView(), SIGNAL(loadFinished(bool)), 15000);
        settle(500);  // the first frame after loading
    }
    gallery.save(window, "popup-licenses");
    closeAll(licences);

    showHud();
    gallery.save(window, "popup-hud");
    hideHud();

    std::printf("velmora-gallery: %d pictures in %s\n", gallery.written(), qPrintable(folder));
    // Status 1 if the accessibility check found a problem in any of the windows saved above,
    // otherwise 0.
    return galleryExitStatus();
}
