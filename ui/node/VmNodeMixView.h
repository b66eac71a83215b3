// One labelled row of the node screen: an optional status dot, the title, a small purple
// action button and a warning line that opens below them when the row reports a failure.
#pragma once

#include <QWidget>
#include <functional>

#include "node/VmNodeModel.h"

class QLabel;
class VmAlertView;
class VmDefaultButton;

class VmNodeMixView : public QWidget {
    Q_OBJECT
  public:
    // The row's height while its warning line is hidden.
    static constexpr int kRowHeight = 33;
    static const QString& connectionWarning();

    VmNodeMixView(bool status, const VmNodeModel& info, QWidget* parent = nullptr);

    // Rows with a status dot only: green dot and "Active", or red dot and "Inactive"; the
    // warning line is hidden when active and shown when not.
    void updateEnable(bool active);
    // The warning line is hidden when the flag is set and shown otherwise.
    void updateAlertViewStatus(bool hidden);
    // The same, also replacing the line's text and setting its height.
    void updateAlertViewStatus(bool hidden, const QString& text, qreal textHeight);
    // The permission row's title and button: public or private.
    void setStatusPublic(bool isPublic);
    bool statusPublic() const { return statusPublic_; }

    // A click on the action button; refresh does the same.
    void actClick();
    void refresh() { actClick(); }
    std::function<void(VmDefaultButton*)> nodeBlock;

    int leftPadding() const { return status_ ? 35 : 15; }
    // The height the screen gives the row.
    int rowHeight() const { return rowHeight_; }
    void setRowHeight(int height);

    bool status() const { return status_; }
    const VmNodeModel& info() const { return info_; }
    QWidget* statusView() const { return statusView_; }
    QColor statusColor() const;
    QLabel* titleLabel() const { return titleLabel_; }
    VmDefaultButton* actBtn() const { return actBtn_; }
    VmAlertView* alertView() const { return alertView_; }
    qreal alertHeight() const { return alertHeight_; }

  signals:
    // The row's title or warning line changed its extent; the screen lays out again.
    void layoutChanged();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void layoutRow();
    void nameForScreenReaders();

    bool statusPublic_ = false;
    bool status_;
    VmAlertView* alertView_;   // child
    VmDefaultButton* actBtn_;  // child
    QWidget* statusView_;      // child; hidden in rows without a status dot
    QLabel* titleLabel_;       // child
    VmNodeModel info_;
    qreal alertHeight_ = 14;
    int rowHeight_ = kRowHeight;
};
