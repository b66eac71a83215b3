// One numbered instruction line of step 1: the number picture, then the wrapping text with
// some pieces in bold.
#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class VmImageView;

class StepHitView : public QWidget {
    Q_OBJECT
  public:
    StepHitView(long step, const QString& text, const QStringList& boldPieces,
                QWidget* parent = nullptr);

    VmImageView* hitNumberView() const { return hitNumberView_; }
    QLabel* textField() const { return textField_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    static constexpr int kPicture = 14;
    static constexpr int kTextLeft = kPicture + 8;

    VmImageView* hitNumberView_;  // child
    QLabel* textField_;           // child
};
