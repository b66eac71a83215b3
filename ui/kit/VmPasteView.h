// A dark box holding a wrapping text and a copy button in its bottom-right corner; a click
// copies the text and shows "Copy successfully".
#pragma once

#include <QWidget>

#include "kit/VmAttributedString.h"
#include "kit/VmTextField.h"

class VmDocumentLabel;
class VmImageButton;

class VmPasteView : public QWidget {
    Q_OBJECT
  public:
    // The text's top, leading and bottom edges are inset by insets.top, .left and .bottom; its
    // trailing edge is the copy button's leading edge plus insets.right.
    VmPasteView(const VmAttributedString& content, const VmInsets& insets,
                QWidget* parent = nullptr);

    // Replaces the text.
    void updateInfo(const VmAttributedString& content);

    VmDocumentLabel* contentLabel() const { return contentLabel_; }
    VmImageButton* CpBtn() const { return cpBtn_; }
    const VmInsets& insets() const { return insets_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    static constexpr int kButton = 24;
    int textWidth(int width) const;

    VmInsets insets_;
    VmDocumentLabel* contentLabel_;  // child
    VmImageButton* cpBtn_;           // child
};
