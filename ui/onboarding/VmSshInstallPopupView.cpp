/*
 * Collects SSH login details in a panel, runs the install on a background task and reports it
 * through a stage line, an output view and a message. installClick() opens a session and starts
 * both the task and a 100 ms poll timer. poll() copies output while the task runs, and finished()
 * comes back on the main thread with the result, drains the rest and closes the session. A nonzero
 * sessionId_ marks a run in progress and decides what Install, Cancel and destruction do. An
 * unknown host key leaves a fingerprint behind, which the next installClick() sends as trusted.
 */
#include "onboarding/VmSshInstallPopupView.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <memory>

#include "kit/VmColor.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmFont.h"
#include "kit/VmKeyboardAccess.h"
#include "kit/VmLabels.h"
#include "kit/VmRoundedBgView.h"
#include "kit/VmShared.h"
#include "kit/VmTextField.h"
#include "kit/VmViewExtensions.h"
#include "popups/PopPanelParts.h"
#include "popups/VmToggleBtnView.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 560;
constexpr int kInset = 20;
constexpr int kLabelWidth = 100;
// Fields start at 20 + 100 = 120, right after the label column.
constexpr int kFieldLeft = kInset + kLabelWidth;
constexpr int kRowHeight = 30;
// The output view keeps the installer's last lines; older ones scroll away.
constexpr int kMaxLogLines = 2000;

// These are both the toggle's entries and the values its selection is compared with, so the two
// uses must share one constant.
const QString kPassword = QStringLiteral("Password");
const QString kKeyFile = QStringLiteral("Key file");

VmTextField* makeField(const QString& placeholder, QWidget* parent) {
    VmTextField* field =
        vm_inputingFieldWithFont(systemFontOfSize(12), defaultTextColor(), placeholder, parent);
    vm_setBackgroundColor(field, Qt::white);
    setCornerRadius(field, 4);
    return field;
}

// Places the label in the left column; the Port label shares the host's row, so its caller
// overrides this geometry.
QLabel* makeRowLabel(const QString& text, QWidget* parent, int top) {
    QLabel* label = fieldWithValue(text, systemFontOfSize(13), Qt::white, QColor(),
                                   Qt::AlignLeft | Qt::AlignVCenter, parent);
    label->setGeometry(kInset, top, kLabelWidth, kRowHeight);
    return label;
}

// Any stage other than installing or done reads as connecting, so an unknown value still yields a
// text.
QString StageText(const std::string& stage) {
    if (stage == vmBridge::kSshInstalling) return QStringLiteral("Installing\u2026");
    if (stage == vmBridge::kSshDone) return QStringLiteral("Done");
    return QStringLiteral("Connecting\u2026");
}

}  // namespace

// bgView_ has to be initialised first, because every other control takes it as its parent; the
// header declares it first for that reason.
VmSshInstallPopupView::VmSshInstallPopupView()
    : bgView_(new VmRoundedBgView(VmRoundedView::kAllCorners, 8)),
      hostField_(makeField(QStringLiteral("Host name or IP address"), bgView_)),
      portField_(makeField(QString(), bgView_)),
      userField_(makeField(QString(), bgView_)),
      methodToggle_(new VmToggleBtnView({kPassword, kKeyFile}, bgView_)),
      passwordField_(makeField(QStringLiteral("The server's password"), bgView_)),
      keyFileField_(makeField(QStringLiteral("Private key file"), bgView_)),
      chooseKeyBtn_(new VmDefaultButton(QStringLiteral("Choose\u2026"),
                                        VmDefaultButton::kGreyOutline, bgView_)),
      passphraseField_(makeField(QStringLiteral("Passphrase, if the key has one"), bgView_)),
      stageLabel_(fieldWithValue(QString(), middleBoldFontWithSize(13), defaultYellowColor(),
                                 QColor(), Qt::AlignLeft | Qt::AlignVCenter, bgView_)),
      logView_(new QPlainTextEdit(bgView_)),
      messageLabel_(fieldWithValue(QString(), systemFontOfSize(12), Qt::white, QColor(),
                                   Qt::AlignLeft | Qt::AlignTop, bgView_)),
      cancelBtn_(
          new VmDefaultButton(QStringLiteral("Cancel"), VmDefaultButton::kGreyOutline, bgView_)),
      installBtn_(makePanelButton(QStringLiteral("Install"), bgView_)) {
    setObjectName(QStringLiteral("VmSshInstallPopupView"));
    bgView_->setObjectName(QStringLiteral("bgView"));
    bgView_->setBackgroundColor(colorWithHexColorString(kPanelColor));
    bgView_->setImage(QStringLiteral("icon_cancel_white"));
    // Unlike the Cancel button, this closes the panel at once even during an install: it requests
    // the cancel and doesn't wait for finished().
    bgView_->cancelBlock = [this] {
        if (sessionId_ != 0) vmBridge::SshInstallCancel(sessionId_);
        removeSelf();
    };
    bgView_->resize(kWidth, kHeight);
    setAutoRemoveEnable(false);  // a stray click must not drop a running install

    QLabel* title = fieldWithValue(QStringLiteral("Install it for me"), boldFontWithSize(16),
                                   Qt::white, QColor(), Qt::AlignLeft | Qt::AlignVCenter, bgView_);
    title->setGeometry(kInset, kInset, kWidth - 2 * kInset - 30, 24);

    // Each row advances top by 30 + 10, so the rows sit at 60, 100, 140, 180 and 220 and the stage
    // line at 260.
    int top = 60;
    makeRowLabel(QStringLiteral("Host or IP"), bgView_, top);
    hostField_->setGeometry(kFieldLeft, top, 200, kRowHeight);
    QLabel* portLabel = makeRowLabel(QStringLiteral("Port"), bgView_, top);
    portLabel->setGeometry(kFieldLeft + 210, top, 40, kRowHeight);
    portField_->setGeometry(kFieldLeft + 250, top, kWidth - kInset - kFieldLeft - 250, kRowHeight);
    portField_->setText(QStringLiteral("22"));
    top += kRowHeight + 10;
    makeRowLabel(QStringLiteral("User"), bgView_, top);
    userField_->setGeometry(kFieldLeft, top, 200, kRowHeight);
    userField_->setText(QStringLiteral("root"));
    top += kRowHeight + 10;
    makeRowLabel(QStringLiteral("Log in with"), bgView_, top);
    methodToggle_->setGeometry(kFieldLeft, top + 4, 100, 22);
    top += kRowHeight + 10;
    const int fieldWidth = kWidth - kInset - kFieldLeft;
    // The password and the key file share one row, and methodChanged() shows one or the other. The
    // key file field is 340 - 100 = 240 wide and ends at 360, which leaves a gap of 10 before the
    // Choose button at 370.
    passwordField_->setGeometry(kFieldLeft, top, fieldWidth, kRowHeight);
    passwordField_->setEchoMode(QLineEdit::Password);
    keyFileField_->setGeometry(kFieldLeft, top, fieldWidth - 100, kRowHeight);
    chooseKeyBtn_->setGeometry(kWidth - kInset - 90, top, 90, kRowHeight);
    top += kRowHeight + 10;
    passphraseField_->setGeometry(kFieldLeft, top, fieldWidth, kRowHeight);
    passphraseField_->setEchoMode(QLineEdit::Password);
    top += kRowHeight + 10;

    stageLabel_->setGeometry(kInset, top, kWidth - 2 * kInset, 20);
    top += 24;
    logView_->setObjectName(QStringLiteral("logView"));
    logView_->setReadOnly(true);
    logView_->setMaximumBlockCount(kMaxLogLines);
    logView_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(9);
    logView_->setFont(mono);
    logView_->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: #38373A; color: #CCCCCC; border: none; }"));
    logView_->setGeometry(kInset, top, kWidth - 2 * kInset, 150);
    top += 150 + 8;
    messageLabel_->setObjectName(QStringLiteral("messageLabel"));
    messageLabel_->setWordWrap(true);
    messageLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Takes the height left above the buttons: top is 442 here, so 560 - 20 - 38 - 10 - 442 = 50.
    messageLabel_->setGeometry(kInset, top, kWidth - 2 * kInset, kHeight - 20 - 38 - 10 - top);
    messageLabel_->hide();

    // Two equal buttons with three insets: (480 - 60) / 2 = 210, so Install starts at 250.
    const int buttonWidth = (kWidth - 3 * kInset) / 2;
    cancelBtn_->setGeometry(kInset, kHeight - 20 - 38, buttonWidth, 38);
    installBtn_->setGeometry(2 * kInset + buttonWidth, kHeight - 20 - 38, buttonWidth, 38);

    hostField_->setObjectName(QStringLiteral("hostField"));
    portField_->setObjectName(QStringLiteral("portField"));
    userField_->setObjectName(QStringLiteral("userField"));
    passwordField_->setObjectName(QStringLiteral("passwordField"));
    keyFileField_->setObjectName(QStringLiteral("keyFileField"));
    passphraseField_->setObjectName(QStringLiteral("passphraseField"));
    stageLabel_->setObjectName(QStringLiteral("stageLabel"));
    cancelBtn_->setObjectName(QStringLiteral("cancelBtn"));
    installBtn_->setObjectName(QStringLiteral("installBtn"));

    // Screen readers name each field by its row, as the eye reads it.
    hostField_->setAccessibleName(QStringLiteral("Host or IP"));
    portField_->setAccessibleName(QStringLiteral("Port"));
    userField_->setAccessibleName(QStringLiteral("User"));
    methodToggle_->setAccessibleTitle(QStringLiteral("Log in with"));
    passwordField_->setAccessibleName(kPassword);
    keyFileField_->setAccessibleName(kKeyFile);
    passphraseField_->setAccessibleName(QStringLiteral("Passphrase"));
    vm_setAccessible(logView_, QStringLiteral("Installer output"));
    // Enter in any field is "Install", as a click on it.
    for (VmTextField* field :
         {hostField_, portField_, userField_, passwordField_, keyFileField_, passphraseField_})
        connect(field, &QLineEdit::returnPressed, this, [this] { installClick(); });

    connect(methodToggle_, &VmToggleBtnView::selectionChanged, this, [this] { methodChanged(); });
    connect(chooseKeyBtn_, &QAbstractButton::clicked, this, [this] { chooseKeyFile(); });
    connect(cancelBtn_, &QAbstractButton::clicked, this, [this] { cancelClick(); });
    connect(installBtn_, &QAbstractButton::clicked, this, [this] { installClick(); });
    connect(&pollTimer_, &QTimer::timeout, this, [this] { poll(); });
    // Sets the initial visibility; until this call the password and key file controls overlap.
    methodChanged();
    addSubview(bgView_);
}

VmSshInstallPopupView::~VmSshInstallPopupView() {
    // Closing the window part must not leave the installer running on the server.
    if (sessionId_ != 0) vmBridge::SshInstallCancel(sessionId_);
}

// Takes the focus only while the host is empty, so showing a filled-in panel again leaves the
// focus alone.
void VmSshInstallPopupView::showEvent(QShowEvent* event) {
    PopView::showEvent(event);
    if (hostField_->text().isEmpty()) hostField_->setFocus();
}

void VmSshInstallPopupView::keyPressEvent(QKeyEvent* event) {
    // Escape is the Cancel button: it stops a running install before it closes the panel.
    if (event->key() == Qt::Key_Escape && closesOnEscape()) {
        event->accept();
        // Cancel is disabled while a cancelled install winds down. Escape is still consumed then
        // but does nothing, so the panel can't close early.
        if (cancelBtn_->isEnabled()) cancelClick();
        return;
    }
    PopView::keyPressEvent(event);
}

// Only visibility changes: text typed for the other method stays in its hidden field, and
// installClick() reads just the fields of the selected method.
void VmSshInstallPopupView::methodChanged() {
    const bool password = methodToggle_->selectedString() == kPassword;
    passwordField_->setVisible(password);
    keyFileField_->setVisible(!password);
    chooseKeyBtn_->setVisible(!password);
    passphraseField_->setVisible(!password);
}

void VmSshInstallPopupView::chooseKeyFile() {
    const QString chosen =
        QFileDialog::getOpenFileName(this, QStringLiteral("Choose your private key"),
                                     QDir::homePath() + QStringLiteral("/.ssh"));
    // A dismissed dialog returns an empty string, and the path already entered is kept.
    if (!chosen.isEmpty()) keyFileField_->setText(chosen);
}

// Asks for the window's focus widget, which Qt remembers even while the window is inactive, so the
// answer doesn't depend on the window being in front.
bool VmSshInstallPopupView::hasKeyboard() const {
    QWidget* focused = window()->focusWidget();
    return focused == this || isAncestorOf(focused);
}

void VmSshInstallPopupView::keepKeyboard(bool hadIt) {
    // A control that turns off gives the keyboard to whatever comes next in Qt's chain, which
    // may lie beneath the panel where keys go nowhere: Cancel takes it, else the panel.
    QWidget* focused = window()->focusWidget();
    if (!hadIt || (focused && focused->isEnabled() && isAncestorOf(focused))) return;
    // Cancel is enabled when installClick() turns the fields off, so it gets the focus;
    // cancelClick() has just disabled it, so there the panel itself does.
    if (cancelBtn_->isEnabled()) {
        cancelBtn_->setFocus(Qt::OtherFocusReason);
    } else {
        setFocus(Qt::OtherFocusReason);
    }
}

void VmSshInstallPopupView::setFieldsEnabled(bool enabled) {
    // Must be read before the loop, since disabling the focused field already moves the focus
    // elsewhere.
    const bool hadKeyboard = hasKeyboard();
    for (QWidget* field : std::initializer_list<QWidget*>{
             hostField_, portField_, userField_, methodToggle_, passwordField_, keyFileField_,
             chooseKeyBtn_, passphraseField_})
        field->setEnabled(enabled);
    // After a changed host key the button stays off whatever the caller asks for.
    installBtn_->setEnabled(enabled && !hostKeyChanged_);
    keepKeyboard(hadKeyboard);
}

void VmSshInstallPopupView::showStage(const std::string& stage) {
    const QString text = StageText(stage);
    // poll() calls this every 100 ms, so without this check a screen reader would hear the same
    // stage over and over.
    if (stageLabel_->text() == text) return;
    stageLabel_->setText(text);
    vm_announce(this, text);
}

// An empty text hides the label, which is how installClick() removes the previous attempt's
// message.
void VmSshInstallPopupView::showMessage(const QString& text, bool warning) {
    messageLabel_->setText(text);
    messageLabel_->setStyleSheet(warning ? QStringLiteral("color: #FF6A6A;")
                                         : QStringLiteral("color: #FFFFFF;"));
    messageLabel_->setVisible(!text.isEmpty());
    vm_announce(this, text);
}

void VmSshInstallPopupView::installClick() {
    // Enter in a field gets here as well as the button, so the guard belongs here: a second
    // session would overwrite the id of the running one.
    if (sessionId_ != 0 || hostKeyChanged_) return;
    // One request, shared with the background task, so the password has one copy to wipe.
    auto request = std::make_shared<vmBridge::SshInstallRequest>();
    request->Host = hostField_->text().trimmed().toStdString();
    bool portOk = false;
    const int port = portField_->text().trimmed().toInt(&portOk);
    request->Port = portOk ? port : 0;  // the core names a wrong port
    request->User = userField_->text().trimmed().toStdString();
    if (methodToggle_->selectedString() == kPassword) {
        request->Method = "password";
        request->Secret = passwordField_->text().toStdString();
    } else {
        request->Method = "keyFile";
        request->KeyFile = keyFileField_->text().trimmed().toStdString();
        request->Secret = passphraseField_->text().toStdString();
    }
    // The accepted fingerprint counts only for the host it was shown for. If the user was asked
    // about alpha and then types beta, the request carries no trusted key.
    if (!askedFingerprint_.isEmpty() && askedHost_ == request->Host)
        request->TrustedHostKey = askedFingerprint_.toStdString();

    // The id is needed before the run starts, so that polling and cancelling can address the
    // session from the main thread while SshInstallRun() blocks the background task.
    sessionId_ = vmBridge::SshInstallBegin();
    logView_->clear();
    showMessage(QString(), false);
    showStage(vmBridge::kSshConnecting);
    setFieldsEnabled(false);
    const int64_t id = sessionId_;
    // The panel may be destroyed while the task runs. The task uses only its copied id and the
    // shared request; the pointer is tested back on the main thread, and the result is dropped if
    // the panel is gone.
    QPointer<VmSshInstallPopupView> self(this);
    runInBackground([self, id, request] {
        vmBridge::SshInstallResult result = vmBridge::SshInstallRun(id, *request);
        runOnMainThread([self, result = std::move(result)]() mutable {
            if (self) self->finished(std::move(result));
        });
    });
    pollTimer_.start(100);
}

void VmSshInstallPopupView::cancelClick() {
    if (sessionId_ == 0) {
        removeSelf();
        return;
    }
    // This only requests the end. sessionId_ stays set and the panel stays open until finished()
    // runs, so the remaining output and the closing message still appear.
    vmBridge::SshInstallCancel(sessionId_);
    const bool hadKeyboard = hasKeyboard();
    cancelBtn_->setEnabled(false);  // until the install has ended
    keepKeyboard(hadKeyboard);
}

void VmSshInstallPopupView::poll() {
    if (sessionId_ == 0) return;
    vmBridge::SshInstallProgress progress = vmBridge::SshInstallPoll(sessionId_);
    if (!progress.Output.empty()) {
        QString lines = QString::fromStdString(progress.Output);
        // appendPlainText() starts a new paragraph by itself, so one trailing newline is dropped:
        // "a\nb\n" adds two lines and no blank third.
        if (lines.endsWith(QLatin1Char('\n'))) lines.chop(1);
        logView_->appendPlainText(lines);
    }
    // Once the session reports itself finished, the final stage text is left to finished(), which
    // knows the outcome.
    if (!progress.Finished) showStage(progress.Stage);
}

void VmSshInstallPopupView::finished(vmBridge::SshInstallResult result) {
    // Run has returned: what it printed last is waiting for one more poll or a few.
    for (int i = 0; i < 50 && sessionId_ != 0; ++i) {
        vmBridge::SshInstallProgress progress = vmBridge::SshInstallPoll(sessionId_);
        if (!progress.Output.empty()) {
            QString lines = QString::fromStdString(progress.Output);
            if (lines.endsWith(QLatin1Char('\n'))) lines.chop(1);
            logView_->appendPlainText(lines);
        }
        if (progress.Finished) break;
    }
    pollTimer_.stop();
    // Cleared only after the drain, which needs the id. From here Install is accepted again,
    // Cancel closes the panel and the destructor has nothing to cancel.
    sessionId_ = 0;
    cancelBtn_->setEnabled(true);

    if (result.Outcome == vmBridge::kSshUnknownHostKey) {
        // Nothing was sent to the server yet: the password stays for the next try.
        askedFingerprint_ = QString::fromStdString(result.HostKeyFingerprint);
        // The fields were disabled during the run, so this is still the host that was sent,
        // trimmed the same way so that installClick()'s comparison matches.
        askedHost_ = hostField_->text().trimmed().toStdString();
        stageLabel_->clear();
        showMessage(QString::fromStdString(result.Message), false);
        installBtn_->setNewTitle(QStringLiteral("Trust and install"));
        setFieldsEnabled(true);
        return;
    }
    // The attempt is over: its password or passphrase is not kept.
    passwordField_->clear();
    passphraseField_->clear();
    if (result.Outcome == vmBridge::kSshInstalled) {
        showStage(vmBridge::kSshDone);
        // Copied into a local before the panel is removed, then handed to the callback.
        const QString serverKey = QString::fromStdString(result.ServerKey);
        removeSelf();
        if (installedBlock) installedBlock(serverKey);
        return;
    }
    // Nothing resets this flag, so this panel refuses further installs for the rest of its life;
    // Cancel still closes it.
    if (result.Outcome == vmBridge::kSshHostKeyChanged) hostKeyChanged_ = true;
    // Trust doesn't outlive a failed or cancelled attempt: the next one sends no fingerprint, and
    // the button gets its plain title back.
    askedFingerprint_.clear();
    installBtn_->setNewTitle(QStringLiteral("Install"));
    stageLabel_->clear();
    // A cancel is the user's own choice and shows in white; other failures show in red.
    showMessage(QString::fromStdString(result.Message), result.Outcome != vmBridge::kSshCancelled);
    setFieldsEnabled(!hostKeyChanged_);
}
