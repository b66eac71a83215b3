// The push button of every screen: grey outline (style 0), yellow fill (style 1) or purple
// outline (style 2), with hover and pressed colours and a busy spinner.
#pragma once

#include "kit/VmOffsetButton.h"

class VmSpinnerView;

class VmDefaultButton : public VmOffsetButton {
    Q_OBJECT
  public:
    enum Style : unsigned { kGreyOutline = 0, kYellow = 1, kPurpleOutline = 2 };
    enum class VisualState { Normal = 0, Hover = 1, Pressed = 2 };

    // The look of the given style.
    VmDefaultButton(const QString& title, unsigned style, QWidget* parent = nullptr);
    // Always the yellow look with the given title font and colour; the style number is kept.
    VmDefaultButton(const QString& title, unsigned style, const QFont& font, const QColor& color,
                    QWidget* parent = nullptr);

    unsigned btnStyle() const { return btnStyle_; }
    // Replaces the title, drawn in middle-bold 14 and the default text colour.
    void setNewTitle(const QString& text);
    const VmButtonTitle& tmpAttriTitle() const { return tmpAttriTitle_; }

    // Busy: no title, disabled, a spinner turning in the middle.
    void showHUD();
    void hideHUD();
    bool isBusy() const { return busy_; }
    QWidget* hudBgView();
    VmSpinnerView* hudView();

    VisualState visualState() const { return state_; }
    QColor currentBackgroundColor() const;  // invalid when nothing is filled
    QColor currentBorderColor() const;      // invalid when no border is drawn
    QColor currentTitleColor() const { return attributedTitle().color; }
    qreal currentCornerRadius() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    enum class Look { GreyOutline, Yellow, PurpleOutline };
    struct StateColors {
        QColor background;
        QColor border;
        QColor title;  // invalid: the title keeps its colour
    };

    VmDefaultButton(const QString& title, unsigned style, Look look, const QFont& font,
                    const QColor& color, QWidget* parent);
    static Look lookForStyle(unsigned style);
    StateColors colorsFor(VisualState state) const;
    void setVisualState(VisualState state);

    unsigned btnStyle_;
    Look look_;
    VisualState state_ = VisualState::Normal;
    bool busy_ = false;
    VmButtonTitle tmpAttriTitle_;
    QWidget* hudBgView_ = nullptr;      // child, created on first use
    VmSpinnerView* hudView_ = nullptr;  // child of hudBgView_, created on first use
};
