// Step 1 of the guide: where to rent a server, and how to log into it over SSH (four
// instruction lines and a how-to video).
#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;
class StepHitView;
class StepProcessView;
class VmDefaultButton;
class VmImageView;
class VmLinkTextView;
class VmRoundedView;
class VmTextImageView;

// The video tile: a still of the how-to video with the play picture; a click opens the
// video panel.
class VmStepVideoTile : public QWidget {
    Q_OBJECT
  public:
    explicit VmStepVideoTile(QWidget* parent = nullptr);

    const QImage& still() const { return still_; }
    QAbstractButton* coverButton() const { return coverBtn_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QImage still_;
    VmImageView* playPicture_;   // child
    QAbstractButton* coverBtn_;  // child, over everything
};

class FirstStepView : public QWidget {
    Q_OBJECT
  public:
    explicit FirstStepView(StepProcessView* processView);

    // Each provider's public home page.
    static const QString kVultrUrl;
    static const QString kDigitalOceanUrl;
    static const QString kLinodeUrl;

    StepProcessView* processView() const { return processView_; }
    VmRoundedView* firstBgView() const { return firstBgView_; }
    VmRoundedView* secBgView() const { return secBgView_; }
    QLabel* firstTitleLabel() const { return firstTitleLabel_; }
    VmLinkTextView* vultrField() const { return vultrField_; }
    VmLinkTextView* digitalOceanField() const { return digitalOceanField_; }
    VmLinkTextView* linodeField() const { return linodeField_; }
    QLabel* secTitleLabel() const { return secTitleLabel_; }
    QLabel* descripLabel() const { return descripLabel_; }
    VmStepVideoTile* videoView() const { return videoView_; }
    const QList<StepHitView*>& hitViews() const { return hitViews_; }
    VmDefaultButton* backBtn() const { return backBtn_; }
    VmDefaultButton* nextBtn() const { return nextBtn_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {460, heightForWidth(460)}; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Places every part for this width and answers the height it needs.
    int layoutParts(int width, bool apply) const;

    QPointer<StepProcessView> processView_;
    VmRoundedView* firstBgView_;         // child
    VmRoundedView* secBgView_;           // child
    QLabel* firstTitleLabel_;            // child of firstBgView_
    VmLinkTextView* vultrField_;         // child of its host
    VmLinkTextView* digitalOceanField_;  // child of its host
    VmLinkTextView* linodeField_;        // child of its host
    QList<VmTextImageView*> linkHosts_;  // children of firstBgView_
    QLabel* secTitleLabel_;              // child of secBgView_
    QLabel* descripLabel_;               // child of secBgView_
    VmStepVideoTile* videoView_;         // child of secBgView_
    QList<StepHitView*> hitViews_;       // children of secBgView_
    VmDefaultButton* backBtn_;           // child of secBgView_
    VmDefaultButton* nextBtn_;           // child of secBgView_
};
