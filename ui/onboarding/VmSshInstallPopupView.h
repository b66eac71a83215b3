// "Install it for me": a panel that logs in to the user's server over SSH,
// runs the install command there and shows its output as it comes. A host
// seen for the first time is trusted only after the user accepted its key's
// fingerprint; a changed host key ends the panel's part. On success it hands
// the server key to `installedBlock` and closes.
#pragma once

#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>

#include "bridge/VelmoraSshInstall.h"
#include "popups/PopView.h"

class QLabel;
class QPlainTextEdit;
class VmDefaultButton;
class VmRoundedBgView;
class VmTextField;
class VmToggleBtnView;

class VmSshInstallPopupView : public PopView {
    Q_OBJECT
  public:
    VmSshInstallPopupView();
    ~VmSshInstallPopupView() override;

    // Called with the server key text once the installer printed it.
    std::function<void(const QString& serverKey)> installedBlock;

    // "Install" (or "Trust and install" after a first-seen host key).
    void installClick();
    // While an install runs: cancel it; else close the panel.
    void cancelClick();
    bool running() const { return sessionId_ != 0; }

    VmRoundedBgView* bgView() const { return bgView_; }
    VmTextField* hostField() const { return hostField_; }
    VmTextField* portField() const { return portField_; }
    VmTextField* userField() const { return userField_; }
    VmToggleBtnView* methodToggle() const { return methodToggle_; }
    VmTextField* passwordField() const { return passwordField_; }
    VmTextField* keyFileField() const { return keyFileField_; }
    VmTextField* passphraseField() const { return passphraseField_; }
    QLabel* stageLabel() const { return stageLabel_; }
    QPlainTextEdit* logView() const { return logView_; }
    QLabel* messageLabel() const { return messageLabel_; }
    VmDefaultButton* cancelBtn() const { return cancelBtn_; }
    VmDefaultButton* installBtn() const { return installBtn_; }
    // The fingerprint the user is asked to trust, empty when none is asked.
    QString askedFingerprint() const { return askedFingerprint_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void methodChanged();
    void chooseKeyFile();
    void poll();
    void finished(vmBridge::SshInstallResult result);
    void showStage(const std::string& stage);
    void showMessage(const QString& text, bool warning);
    void setFieldsEnabled(bool enabled);
    bool hasKeyboard() const;
    // Keeps the keyboard in the panel when the control that had it was turned off.
    void keepKeyboard(bool hadIt);

    VmRoundedBgView* bgView_;        // child, the panel
    VmTextField* hostField_;         // child of bgView_
    VmTextField* portField_;         // child of bgView_
    VmTextField* userField_;         // child of bgView_
    VmToggleBtnView* methodToggle_;  // child of bgView_
    VmTextField* passwordField_;     // child of bgView_
    VmTextField* keyFileField_;      // child of bgView_
    VmDefaultButton* chooseKeyBtn_;  // child of bgView_
    VmTextField* passphraseField_;   // child of bgView_
    QLabel* stageLabel_;             // child of bgView_
    QPlainTextEdit* logView_;        // child of bgView_
    QLabel* messageLabel_;           // child of bgView_
    VmDefaultButton* cancelBtn_;     // child of bgView_
    VmDefaultButton* installBtn_;    // child of bgView_
    QTimer pollTimer_;               // polls the running install's output
    int64_t sessionId_ = 0;          // the running install, 0 when none runs
    bool hostKeyChanged_ = false;    // refused: no way on from this panel
    QString askedFingerprint_;       // asked to trust; sent with the next install
    std::string askedHost_;          // the host the fingerprint belongs to
};
