// A borderless single-line input with text insets, centred or top-aligned text and an
// optional length limit counted in UTF-16 code units.
#pragma once

#include <QLineEdit>

struct VmInsets {
    qreal top = 0;
    qreal left = 0;
    qreal bottom = 0;
    qreal right = 0;
};

class VmTextField : public QLineEdit {
    Q_OBJECT
  public:
    explicit VmTextField(QWidget* parent = nullptr);

    // Sets the limit and turns it on; longer text is cut to its first `length` units.
    void setMaximumLength(qsizetype length);
    qsizetype maximumLength() const { return maximumLength_; }
    void setEnableContentLimited(bool enabled);
    bool enableContentLimited() const { return enableContentLimited_; }

    // 0: text vertically centred; anything else: text at the top.
    void setVmCellLayout(unsigned layout);
    unsigned vmCellLayout() const { return vmCellLayout_; }

    void setInsetPadding(const VmInsets& insets);
    const VmInsets& insetPadding() const { return insetPadding_; }

    void setPlaceholderColor(const QColor& color);
    void setTextColor(const QColor& color);

  private:
    void applyLimit();

    bool enableContentLimited_ = false;
    qsizetype maximumLength_ = 0;
    unsigned vmCellLayout_ = 0;
    VmInsets insetPadding_;
};

// An editable, borderless, clear, single-line field: placeholder in the placeholder colour and
// the given font, text insets 8 on the left and right.
VmTextField* vm_inputingFieldWithFont(const QFont& font, const QColor& color,
                                      const QString& placeholder, QWidget* parent = nullptr);
