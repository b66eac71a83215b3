// The start screen: what a rented server must offer, and the card that starts the guide.
#pragma once

#include <QWidget>

#include "kit/VmAttributedString.h"

class QAbstractButton;
class QLabel;
class VmDocumentLabel;
class VmImageView;
class VmRoundedView;

class BeginningView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 840;

    explicit BeginningView(QWidget* parent = nullptr);

    // The start card's action: the region check, then the guide or the alert sheet.
    void startCreateNodeAction();

    VmImageView* svLogoView() const { return svLogoView_; }
    QLabel* viewTitleLabel() const { return viewTitleLabel_; }
    VmDocumentLabel* requirementsLabel() const { return requirementsLabel_; }
    VmRoundedView* startCard() const { return startCard_; }
    QWidget* startCardOverlay() const { return startCardOverlay_; }
    QAbstractButton* startButton() const { return startButton_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return kHeight; }
    QSize sizeHint() const override { return {kWidth, kHeight}; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void buildStartCard();

    VmImageView* svLogoView_;             // child
    QLabel* viewTitleLabel_;              // child
    QLabel* supportLabel_;                // child
    QLabel* stepsLabel_;                  // child
    QWidget* separator_;                  // child
    QLabel* requirementsHeading_;         // child
    VmRoundedView* requirementsCard_;     // child
    VmDocumentLabel* requirementsLabel_;  // child of requirementsCard_
    VmRoundedView* startCard_;            // child
    QWidget* startCardOverlay_;           // child of startCard_, behind its texts
    QLabel* startTitle_;                  // child of startCard_
    QLabel* startSubtitle_;               // child of startCard_
    VmImageView* startPicture_;           // child of startCard_
    QAbstractButton* startButton_;        // child of startCard_, over its texts
};

// The requirements text with every value in white and the labels in light grey.
VmAttributedString requirementsText();
