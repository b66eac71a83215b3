// The purple 255 × 44 tip box that toasts show.
#pragma once

#include <QWidget>

// Pairs the message text with the background view and label that display it, and hands all three
// out read-only; the parent widget owns both children, so callers must not delete them.
class QLabel;
class VmRoundedView;

class VmTips : public QWidget {
    Q_OBJECT
  public:
    explicit VmTips(const QString& message, QWidget* parent = nullptr);

    QString message() const { return message_; }
    VmRoundedView* bgView() const { return bgView_; }
    QLabel* contentLabel() const { return contentLabel_; }

  private:
    QString message_;
    VmRoundedView* bgView_;  // child
    QLabel* contentLabel_;   // child
};
