// A warning line: the alert picture at the top-left, the text in yellow beside it.
#pragma once

#include <QWidget>

class VmImageView;
class VmLinkTextView;
class VmTextImageView;

class VmAlertView : public QWidget {
    Q_OBJECT
  public:
    explicit VmAlertView(const QString& content, QWidget* parent = nullptr);

    void setContnet(const QString& content);
    QString info() const { return content_; }

    VmImageView* alertIcon() const { return alertIcon_; }
    VmTextImageView* alertFiled() const { return alertFiled_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QString content_;
    VmImageView* alertIcon_;       // child
    VmLinkTextView* textView_;     // child of alertFiled_
    VmTextImageView* alertFiled_;  // child
};
