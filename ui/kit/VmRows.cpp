/*
 * Builds small widgets that screens place in their own layouts. The warning and bullet rows differ
 * only in the icon and label they hand to VmIconTextRow, which takes both as children, measures
 * its height from the width it is given and places them on resize. The separator and the card are
 * single configured widgets.
 */
#include "kit/VmRows.h"

#include <QLabel>
#include <QPainter>

#include "kit/VmColor.h"
#include "kit/VmFont.h"
#include "kit/VmImage.h"
#include "kit/VmLabels.h"
#include "kit/VmRoundedView.h"
#include "kit/VmViewExtensions.h"

namespace {

// A line thinner than a pixel: drawn as a half-transparent one-pixel line.
class VmSeparatorLine : public QWidget {
  public:
    explicit VmSeparatorLine(QWidget* parent) : QWidget(parent) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {0, 1}; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Needed for the 0.5-high fill: smoothing turns a half-covered pixel row into half
        // opacity.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRectF(0, 0, width(), 0.5), colorWithHexColorString("D8D8D8"));
    }
};

// An icon or dot at the top-left and a wrapping label beside it; the row is as high as its text.
class VmIconTextRow : public QWidget {
  public:
    // The icon needs its final size beforehand, because the measuring below reads its width and
    // height directly.
    VmIconTextRow(QWidget* icon, QPoint iconOrigin, QLabel* label, QWidget* parent)
        : QWidget(parent), icon_(icon), iconOrigin_(iconOrigin), label_(label) {
        icon_->setParent(this);
        label_->setParent(this);
        label_->setWordWrap(true);
        label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // The icon's bottom edge is the least height: a bullet row never asks for less than 5 + 6
        // = 11, even with an empty text.
        return std::max(iconOrigin_.y() + icon_->height(),
                        label_->heightForWidth(textWidth(width)));
    }
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }

  protected:
    void resizeEvent(QResizeEvent*) override {
        icon_->move(iconOrigin_);
        // The gap of 4 must match the one in textWidth, or the label would be measured at one
        // width and laid out at another.
        const int left = iconOrigin_.x() + icon_->width() + 4;
        label_->setGeometry(left, 0, textWidth(width()), height());
    }

  private:
    int textWidth(int width) const {
        // A bullet row 300 wide leaves 300 - 0 - 6 - 4 = 290 for the text; a row narrower than its
        // icon gives 0 rather than a negative width.
        return std::max(0, width - iconOrigin_.x() - icon_->width() - 4);
    }

    QWidget* icon_;
    QPoint iconOrigin_;
    QLabel* label_;
};

}  // namespace

QWidget* makeSeparatorLine(QWidget* parent) {
    return new VmSeparatorLine(parent);
}

VmRoundedView* makeCardView(QWidget* parent) {
    auto* card = new VmRoundedView(VmRoundedView::kAllCorners, 4, parent);
    card->setBackgroundColor(colorWithHexColorString("2D2B32"));
    // Makes children that reach into the corners follow the rounded outline too.
    card->setClipsToBounds(true);
    return card;
}

QWidget* makeWarningRow(const QString& text, QWidget* parent) {
    auto* icon = new VmImageView(QStringLiteral("icon_step3_alert"));
    icon->setFixedSize(12, 12);
    QLabel* label = fieldWithValue(text, thinFontWithSize(10), defaultYellowColor());
    return new VmIconTextRow(icon, QPoint(0, 0), label, parent);
}

QWidget* makeBulletRow(const QString& text, QWidget* parent) {
    auto* dot = new QWidget();
    dot->setFixedSize(6, 6);
    vm_setBackgroundColor(dot, defaultYellowColor());
    // Half of the side length 6, which turns the square into a circle.
    setCornerRadius(dot, 3);
    QLabel* label = fieldWithValue(text, boldFontWithSize(12), Qt::white);
    return new VmIconTextRow(dot, QPoint(0, 5), label, parent);
}
