// The passphrase panel of the node backups: one hidden field on import, two on
// export (typed twice, with a plain strength hint), "Cancel" and "Confirm".
#pragma once

#include <functional>

#include "popups/PopView.h"

class QLabel;
class VmDefaultButton;
class VmInputingErrorView;
class VmRoundedBgView;

class VmPassphrasePopupView : public PopView {
    Q_OBJECT
  public:
    enum class Purpose { Export, Import };
    // Shorter passphrases are refused on export.
    static constexpr int kMinimumCharacters = 10;

    explicit VmPassphrasePopupView(Purpose purpose);

    // "Confirm" calls it with the passphrase once it passes the panel's own
    // checks; the panel stays open, so the caller can show a failure in it.
    std::function<void(const QString& passphrase, VmPassphrasePopupView*)> confirmBlock;

    // Shows the text under the (first) passphrase field.
    void showError(const QString& text);
    // Confirm is off while the passphrase is being used.
    void setBusy(bool busy);

    Purpose purpose() const { return purpose_; }
    VmRoundedBgView* bgView() const { return bgView_; }
    VmInputingErrorView* passphraseView() const { return passphraseView_; }
    VmInputingErrorView* repeatView() const { return repeatView_; }  // null on import
    QLabel* hintLabel() const { return hintLabel_; }                 // null on import
    VmDefaultButton* cancelBtn() const { return cancelBtn_; }
    VmDefaultButton* confirmBtn() const { return confirmBtn_; }

    // The hint for a passphrase of that many characters.
    static QString strengthHint(qsizetype characters);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void confirmClick();
    void updateHint();

    Purpose purpose_;
    VmRoundedBgView* bgView_;              // child, the panel
    VmInputingErrorView* passphraseView_;  // child of bgView_
    VmInputingErrorView* repeatView_ = nullptr;
    QLabel* hintLabel_ = nullptr;
    VmDefaultButton* cancelBtn_;   // child of bgView_
    VmDefaultButton* confirmBtn_;  // child of bgView_
};
