/*
 * Builds the update view with hand-computed geometry and takes it through three states: ready,
 * installing, installed. updateActions() starts the download, whose delegate calls move the
 * progress bar and then pass the archive to UpdateHelper; the result comes back in
 * installFinished(), after which the same button relaunches the application. A failure leads back
 * to ready. The notes' web view arrives later than the other widgets, so the notes are sent both
 * when the link is set and when that view is adopted.
 */
#include "update/VmUpdateViewController.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>

#include "kit/VmAfterFirstPaint.h"
#include "kit/VmButtons.h"
#include "kit/VmColor.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmFont.h"
#include "kit/VmImage.h"
#include "kit/VmKeyboardAccess.h"
#include "kit/VmLabels.h"
#include "kit/VmNotifications.h"
#include "kit/VmShared.h"
#include "kit/VmViewExtensions.h"
#include "popups/VmPopupShow.h"
#include "update/UpdateHelper.h"
#include "update/VmReleaseNotesLoader.h"
#include "update/VmUpdateProgressBar.h"
#include "update/VmUpdateWindow.h"

namespace {

const QString kInstallTitle = QStringLiteral("Install Update");
const QString kDoneTitle = QStringLiteral("Done");

constexpr int kMargin = 20;
constexpr int kTextLeft = 140;  // icon 20 + 100 + 20
// 600 - 140 - 20 = 440, the same as the width of kWebViewSize.
constexpr int kTextWidth = VmUpdateWindow::kContentSize.width() - kTextLeft - kMargin;
constexpr QSize kWebViewSize{440, 127};
constexpr QSize kCheckSize{24, 24};
constexpr QSize kButtonSize{160, 38};
constexpr int kButtonGap = 120;
constexpr int kProgressHeight = 3;

QString fromCore(const std::string& text) {
    return QString::fromStdString(text);
}

// The label's height for its text at the given width.
int labelHeight(const QLabel* label, int width) {
    return label->wordWrap() ? label->heightForWidth(width) : label->sizeHint().height();
}

}  // namespace

VmUpdateViewController::VmUpdateViewController(QObject* parent)
    : QObject(parent), view_(new QWidget()) {
    // Has to come first, since updateCheckPicture() works on the button made here. The stored
    // setting is then read straight into checkState_; going through checkClick() would flip it and
    // write it back.
    buildView();
    checkState_ = vmBridge::ServerNeedAutoUpdate();
    updateCheckPicture();
    download_ = new UpdateDownload(this, this);
}

// view_ is a QPointer, so it reads null here when the window has already deleted the view, and
// nothing is deleted twice.
VmUpdateViewController::~VmUpdateViewController() {
    // The window normally owns the view; one never handed over goes with the controller.
    if (view_ && !view_->parentWidget()) delete view_;
}

void VmUpdateViewController::buildView() {
    view_->resize(VmUpdateWindow::kContentSize);
    vm_setBackgroundColor(view_, colorWithHexColorString(QStringLiteral("222026")));
    // Installed before the view is handed over: the ParentChange event of that hand-over is what
    // leads watchWindowKeys() to the window, and the Show event is what triggers viewWillAppear().
    view_->installEventFilter(this);

    iconImg_ = new VmImageView(QStringLiteral("AppIcon"), view_);
    titleLabel_ = fieldWithValue(
        QStringLiteral("A new version of Velmora Node Manager is available!"),
        defaultFontWithSize(18), Qt::white, QColor(), Qt::AlignLeft | Qt::AlignVCenter, view_);
    currentVersionLabel_ = fieldWithValue(QString(), defaultFontWithSize(14), Qt::white, QColor(),
                                          Qt::AlignLeft | Qt::AlignVCenter, view_);
    latestVerionLabel_ = fieldWithValue(QString(), defaultFontWithSize(14), Qt::white, QColor(),
                                        Qt::AlignLeft | Qt::AlignVCenter, view_);
    webViewArea_ = new QWidget(view_);
    checkBtn_ = btnWithImage(
        QStringLiteral("check_unselect"), [this] { checkClick(); }, false, view_);
    checkTitleLabel_ =
        fieldWithValue(QStringLiteral("Automatically download and install updates in the future"),
                       defaultFont(), Qt::white, QColor(), Qt::AlignLeft | Qt::AlignVCenter, view_);
    cancelBtn_ =
        new VmDefaultButton(QStringLiteral("Cancel"), VmDefaultButton::kGreyOutline, view_);
    nextBtn_ = new VmDefaultButton(kInstallTitle, VmDefaultButton::kYellow, view_);
    vm_setAccessible(checkBtn_, checkTitleLabel_->text(), QAccessible::CheckBox);
    addClickBlock(cancelBtn_, [this](QAbstractButton*) { cancelClick(); });
    addClickBlock(nextBtn_, [this](QAbstractButton*) { updateActions(); });

    progressBar_ = new VmUpdateProgressBar(view_);
    progressLabel_ = fieldWithValue(QString(), defaultFontWithSize(11), defaultGrayColor(),
                                    QColor(), Qt::AlignRight | Qt::AlignVCenter, view_);
    setProgressVisible(false);
    // Ends in layoutViews(), which touches the child widgets without null checks, so it runs only
    // after they have all been made.
    showVersions();
}

void VmUpdateViewController::layoutViews() {
    iconImg_->setGeometry(kMargin, kMargin, 100, 100);
    int top = kMargin;
    for (QLabel* label : {titleLabel_, currentVersionLabel_, latestVerionLabel_}) {
        // Labels take their natural width up to the window's edge, and wrap beyond it.
        const int room = VmUpdateWindow::kContentSize.width() - kTextLeft;
        // Wrapping goes off first so that sizeHint() gives the one-line width. The room is 600 -
        // 140 = 460: a text 500 wide wraps at 460, while one 300 wide gets a label of just 300.
        label->setWordWrap(false);
        label->setWordWrap(label->sizeHint().width() > room);
        const int width = label->wordWrap() ? room : label->sizeHint().width();
        const int height = labelHeight(label, width);
        label->setGeometry(kTextLeft, top, width, height);
        // With a first label 22 high, the second starts at 20 + 22 + 15 = 57, so a label that
        // wraps pushes down everything below it.
        top += height + 15;
    }
    const QRect latest = latestVerionLabel_->geometry();
    // QRect::bottom() and right() name the last pixel inside, so + 1 gives the edge the gap is
    // counted from. A label at top 90 and 20 high has its bottom at 109, and the area starts at
    // 109 + 1 + 30 = 140.
    webViewArea_->setGeometry(QRect(QPoint(kTextLeft, latest.bottom() + 1 + 30), kWebViewSize));
    const QRect web = webViewArea_->geometry();
    checkBtn_->setGeometry(QRect(QPoint(web.left(), web.bottom() + 1 + 12), kCheckSize));
    const QRect check = checkBtn_->geometry();
    const int checkLabelHeight = labelHeight(checkTitleLabel_, kTextWidth);
    // Centres the text on the box: a label 16 high beside the box of 24 starts 4 pixels lower than
    // the box.
    checkTitleLabel_->setGeometry(check.right() + 1,
                                  check.top() + (check.height() - checkLabelHeight) / 2,
                                  kTextWidth - check.width(), checkLabelHeight);
    const int buttonsTop = checkTitleLabel_->geometry().bottom() + 1 + 30;
    cancelBtn_->setGeometry(QRect(QPoint(check.left(), buttonsTop), kButtonSize));
    nextBtn_->setGeometry(
        QRect(QPoint(cancelBtn_->geometry().right() + 1 + kButtonGap, buttonsTop), kButtonSize));

    // The progress runs under the two buttons, from Cancel's left to Install's right.
    const int progressLeft = cancelBtn_->geometry().left();
    // Comes to 160 + 120 + 160 = 440, both buttons and the gap between them.
    const int progressWidth = nextBtn_->geometry().right() + 1 - progressLeft;
    progressBar_->setGeometry(progressLeft, nextBtn_->geometry().bottom() + 1 + 12, progressWidth,
                              kProgressHeight);
    progressLabel_->setGeometry(progressLeft, progressBar_->geometry().bottom() + 1 + 4,
                                progressWidth, progressLabel_->sizeHint().height());
    if (webView_) webView_->setGeometry(webViewArea_->rect());
}

void VmUpdateViewController::showVersions() {
    const vmBridge::ReleseInfo& info = downLoadLink_;
    currentVersionLabel_->setText(QStringLiteral("Current version: %1_%2 (%3)")
                                      .arg(fromCore(info.CurrentVersion), fromCore(info.CurrentCid),
                                           fromCore(info.CurrentReleaseDate)));
    latestVerionLabel_->setText(QStringLiteral("Latest version: %1_%2 (%3)")
                                    .arg(fromCore(info.LatestVersion), fromCore(info.LatestCid),
                                         fromCore(info.LatestReleaseDate)));
    // New texts can change the labels' widths and heights, and the widgets below are placed from
    // them, so the whole layout is redone.
    layoutViews();
}

void VmUpdateViewController::showNotes() {
    // Does nothing while there is no web view. adoptNotesView() calls this again once there is
    // one, so notes that were set early still appear.
    if (webView_) showReleaseNotes(webView_, fromCore(downLoadLink_.ReleaseNote));
}

void VmUpdateViewController::setDownLoadLink(const vmBridge::ReleseInfo& info) {
    // Stored first, because showVersions() and showNotes() both read the copy and not the
    // argument.
    downLoadLink_ = info;
    showVersions();
    showNotes();
}

void VmUpdateViewController::viewWillAppear() {
    if (!notesAsked_) {
        // The web engine starts only when the notes are first shown, and after the window's
        // first frame: its start holds the main thread for about half a second.
        notesAsked_ = true;
        runAfterFirstPaint(
            view_,
            [this] {
                createReleaseNotesViewInSteps(webViewArea_,
                                              [this](QWidget* view) { adoptNotesView(view); });
            },
            kUnpaintedWindowWaitMs);
    }
    // With automatic updates on, opening the window downloads and installs at once, unless the
    // user cancelled in this run.
    if (checkState_ && !alreadyCancel_ && state_ == kReady) updateActions();
}

void VmUpdateViewController::adoptNotesView(QWidget* view) {
    webView_ = view;
    if (webView_) {
        vm_setWebViewName(webView_, QStringLiteral("Release notes"));
        webView_->setGeometry(webViewArea_->rect());
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        webView_->show();
        showNotes();
    }
    emit notesViewReady();
}

bool VmUpdateViewController::eventFilter(QObject* watched, QEvent* event) {
    // A Show event comes at every reopening, so viewWillAppear() runs repeatedly and guards its
    // one-time part with notesAsked_.
    if (watched == view_ && event->type() == QEvent::Show) viewWillAppear();
    if (watched == view_ && event->type() == QEvent::ParentChange) watchWindowKeys();
    // Only a key that windowKey() has used is swallowed; other keys go on to the window as usual.
    if (watched == window_ && event->type() == QEvent::KeyPress &&
        windowKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}

void VmUpdateViewController::watchWindowKeys() {
    QWidget* window = view_->window();
    // A view without a parent is its own window(), so there is nothing to watch until the
    // hand-over. The second test keeps the filter from being reinstalled on the same window.
    if (window == view_ || window == window_) return;
    if (window_) window_->removeEventFilter(this);
    window_ = window;
    window_->installEventFilter(this);
}

// Returns true when the key counts as used, which includes Escape or Enter while the matching
// button is disabled and nothing is clicked. The keypad's Enter carries KeypadModifier and is
// accepted; Ctrl+Return or Shift+Escape is left alone.
bool VmUpdateViewController::windowKey(QKeyEvent* event) {
    // Keys a focused control did not take reach the window: Escape is Cancel, Enter the
    // Install Update or Done button. A button's own Enter and Space never get here.
    if (event->modifiers() & ~Qt::KeypadModifier) return false;
    switch (event->key()) {
        case Qt::Key_Escape:
            if (cancelBtn_->isEnabled()) cancelBtn_->click();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (nextBtn_->isEnabled()) nextBtn_->click();
            return true;
        default:
            return false;
    }
}

void VmUpdateViewController::updateCheckPicture() {
    checkBtn_->setImageName(checkState_ ? QStringLiteral("check_select")
                                        : QStringLiteral("check_unselect"));
    vm_setAccessibleChecked(checkBtn_, checkState_);
}

void VmUpdateViewController::setProgressVisible(bool visible) {
    // Reset on showing as well as on hiding, so that a new download doesn't open with the fill of
    // the last one.
    progressBar_->setFraction(0);
    progressLabel_->setText(visible ? QStringLiteral("0%") : QString());
    progressBar_->setVisible(visible);
    progressLabel_->setVisible(visible);
}

void VmUpdateViewController::checkClick() {
    checkState_ = !checkState_;
    updateCheckPicture();
    // The choice is passed on at once, but ticking the box starts no download by itself:
    // viewWillAppear() looks at checkState_ at the next showing.
    vmBridge::ServerChangeAutoUpdate(checkState_);
}

void VmUpdateViewController::updateActions() {
    switch (state_) {
        case kReady:
            // The state changes before the download starts, because downLoadProgress() drops
            // reports outside kInstalling. A failure reported from within the start can then also
            // set kReady without being overwritten here.
            state_ = kInstalling;
            nextBtn_->showHUD();
            downLoadSuccess_ = false;
            setProgressVisible(true);
            download_->startDownLoadWithUrlString(fromCore(downLoadLink_.ZipDownloadUrl));
            break;
        // A further press or Enter during the work is ignored, so two downloads can't be started
        // over each other from here.
        case kInstalling:
            break;
        case kInstalled:
            UpdateHelper::lanchApp();
            break;
    }
}

void VmUpdateViewController::cancelClick() {
    nextBtn_->hideHUD();
    // If this brings back a cancelled end, downloaderDidFailWithError() ignores it; the state,
    // title and progress are settled below instead.
    download_->stopDownload();
    emit VmNotifications::shared()->dismissUpdateWindow();
    // Keeps viewWillAppear() from starting the download by itself for the rest of the run.
    // Pressing the install button still works.
    alreadyCancel_ = true;
    vmBridge::DontUpdateForVerion(downLoadLink_.LatestVersion);
    // downLoadSuccess_ tells the two cases apart: Cancel after a finished installation keeps
    // kInstalled and the Done button, while Cancel during a download goes back to kReady. The flag
    // is cleared only when updateActions() starts another download.
    state_ = downLoadSuccess_ ? kInstalled : kReady;
    nextBtn_->setNewTitle(downLoadSuccess_ ? kDoneTitle : kInstallTitle);
    setProgressVisible(false);
}

void VmUpdateViewController::downloaderDidFailWithError(
    const std::optional<UpdateDownloadError>& error) {
    // No error, or a cancelled one, shows no panel and changes nothing, since cancelClick() does
    // its own reset.
    if (!error || error->isCanceled()) return;
    // Back to ready with the link still stored, so that the next press of the button starts a
    // fresh download.
    state_ = kReady;
    nextBtn_->hideHUD();
    setProgressVisible(false);
    if (!vmBridge::isNetworkReachable()) {
        showNetworkErrorPopup(view_);
    } else {
        showUpdateFailPopup(view_);
    }
}

void VmUpdateViewController::downloadFinishWithDestinationName(const QString& filePath,
                                                               const QString& folder,
                                                               const QString& uniqueFolder) {
    destinationName_ = filePath;
    temporaryDirectory_ = folder;
    tempDir_ = uniqueFolder;
    // Puts the bar at 100% even when the size was unknown and the track stayed empty. It remains
    // so during the installation, until installFinished() hides it.
    downLoadProgress(1.0);
    // The installation can outlast this object, so its callback holds a QPointer and tests it only
    // after returning to the main thread.
    QPointer<VmUpdateViewController> self(this);
    UpdateHelper::AutoUpdateWithAppName(UpdateHelper::kBundleName, filePath, folder, uniqueFolder,
                                        [self](bool success) {
                                            runOnMainThread([self, success] {
                                                if (self) self->installFinished(success);
                                            });
                                        });
}

void VmUpdateViewController::downLoadProgress(double fraction) {
    // A report that arrives after a cancel or a failure finds another state and is dropped, so it
    // can't refill a bar that was reset.
    if (state_ != kInstalling) return;
    progressBar_->setFraction(fraction);
    // A fraction of 0.426 reads 43%; a negative one, for an unknown size, leaves the text empty.
    progressLabel_->setText(fraction < 0 ? QString()
                                         : QStringLiteral("%1%").arg(qRound(fraction * 100)));
}

void VmUpdateViewController::installFinished(bool success) {
    nextBtn_->hideHUD();
    setProgressVisible(false);
    if (success) {
        downLoadSuccess_ = true;
        nextBtn_->setNewTitle(kDoneTitle);
        state_ = kInstalled;
    } else {
        nextBtn_->setNewTitle(kInstallTitle);
        state_ = kReady;
        showUpdateFailPopup(view_);
    }
    emit installationFinished(success);
}
