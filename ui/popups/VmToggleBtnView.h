// A drop-down selector: a rounded outline with the chosen item and an arrow; a click opens
// the item list under it.
#pragma once

#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QLabel;
class VmImageView;

class VmToggleBtnView : public QWidget {
    Q_OBJECT
  public:
    // Shows the first item.
    explicit VmToggleBtnView(const QStringList& contents, QWidget* parent = nullptr);

    QString selectedString() const;
    // What the choice is about, e.g. "Permission"; a screen reader hears it with the choice.
    void setAccessibleTitle(const QString& title);
    QStringList contents() const { return contents_; }
    QLabel* contentLabel() const { return contentLabel_; }
    VmImageView* pullImageView() const { return pullImageView_; }
    QAbstractButton* coverButton() const { return coverBtn_; }

    // Opens the list 5 below the control's bottom-left corner on the main content view.
    void openList();

  signals:
    void selectionChanged(const QString& item);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void nameForScreenReaders();

    QStringList contents_;
    QString accessibleTitle_;
    QLabel* contentLabel_;        // child
    VmImageView* pullImageView_;  // child
    QAbstractButton* coverBtn_;   // child, over everything
};
