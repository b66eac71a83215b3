/*
 * Draws a text button in one of three looks, coloured by its normal, hover or pressed state, with
 * a busy mode that swaps the title for a spinner. Mouse and hide events go through setVisualState,
 * which stores the state, recolours the title and repaints with colours from colorsFor. While busy
 * the shown title is empty and the real one waits in tmpAttriTitle_: showHUD saves it there,
 * setNewTitle changes only that copy, and hideHUD puts it back.
 */
#include "kit/VmDefaultButton.h"

#include <QPainter>
#include <QPainterPath>

#include "kit/VmColor.h"
#include "kit/VmFont.h"
#include "kit/VmImage.h"
#include "kit/VmSpinnerView.h"
#include "kit/VmViewExtensions.h"

namespace {

// A style number not listed takes the default branch here, in initialColor and in lookForStyle
// alike, which gives a grey outline with white text of size 14.
QFont initialFont(unsigned style) {
    switch (style) {
        case VmDefaultButton::kYellow:
            return middleBoldFontWithSize(14);
        case VmDefaultButton::kPurpleOutline:
            return middleBoldFontWithSize(10);
        default:
            return systemFontOfSize(14);
    }
}

QColor initialColor(unsigned style) {
    switch (style) {
        case VmDefaultButton::kYellow:
            return defaultTextColor();
        case VmDefaultButton::kPurpleOutline:
            return defaultPurpleColor();
        default:
            return Qt::white;
    }
}

}  // namespace

VmDefaultButton::VmDefaultButton(const QString& title, unsigned style, QWidget* parent)
    : VmDefaultButton(title, style, lookForStyle(style), initialFont(style), initialColor(style),
                      parent) {}

// With a font and colour given, the look is yellow whatever the style; the style number still
// picks the spinner's picture in hudView.
VmDefaultButton::VmDefaultButton(const QString& title, unsigned style, const QFont& font,
                                 const QColor& color, QWidget* parent)
    : VmDefaultButton(title, style, Look::Yellow, font, color, parent) {}

VmDefaultButton::VmDefaultButton(const QString& title, unsigned style, Look look, const QFont& font,
                                 const QColor& color, QWidget* parent)
    : VmOffsetButton(VmButtonTitle{title, font, color}, parent), btnStyle_(style), look_(look) {
    // Saved at once, so that hideHUD has a title to restore even if showHUD never ran.
    tmpAttriTitle_ = attributedTitle();
    setAttribute(Qt::WA_Hover);
}

VmDefaultButton::Look VmDefaultButton::lookForStyle(unsigned style) {
    switch (style) {
        case kYellow:
            return Look::Yellow;
        case kPurpleOutline:
            return Look::PurpleOutline;
        default:
            return Look::GreyOutline;
    }
}

// An invalid colour in the result means "none": no fill, no border, or the title's colour left
// alone.
VmDefaultButton::StateColors VmDefaultButton::colorsFor(VisualState state) const {
    // Each row is a border and a title colour. The state's number indexes all three tables, so the
    // enum must keep to 0, 1 and 2 in the order of these entries.
    static const char* const kGrey[3][2] = {
        {"666666", "FFFFFF"}, {"B3B3B3", "E6E6E6"}, {"4D4D4D", "999999"}};
    static const char* const kYellowFill[3] = {"FBD858", "FFE68C", "CCA929"};
    static const char* const kPurple[3] = {"A066FF", "C099FF", "6536B3"};
    const int index = static_cast<int>(state);
    switch (look_) {
        case Look::GreyOutline:
            return {QColor(), colorWithHexColorString(kGrey[index][0]),
                    colorWithHexColorString(kGrey[index][1])};
        case Look::Yellow:
            return {colorWithHexColorString(kYellowFill[index]), QColor(), QColor()};
        case Look::PurpleOutline:
            return {QColor(), colorWithHexColorString(kPurple[index]),
                    colorWithHexColorString(kPurple[index])};
    }
    return {};
}

QColor VmDefaultButton::currentBackgroundColor() const {
    return colorsFor(state_).background;
}
QColor VmDefaultButton::currentBorderColor() const {
    return colorsFor(state_).border;
}
qreal VmDefaultButton::currentCornerRadius() const {
    return look_ == Look::PurpleOutline ? 10 : 4;
}

void VmDefaultButton::setVisualState(VisualState state) {
    state_ = state;
    const StateColors colors = colorsFor(state);
    // The yellow look has no title colour of its own and keeps the title's. While busy the
    // recolouring is left to hideHUD, which calls this again.
    if (colors.title.isValid() && !busy_) {
        VmButtonTitle title = attributedTitle();
        title.color = colors.title;
        setAttributedTitle(title);
    }
    update();
}

void VmDefaultButton::setNewTitle(const QString& text) {
    // Replaces font and colour too; in an outlined look the next state change sets that state's
    // colour again.
    tmpAttriTitle_ = VmButtonTitle{text, middleBoldFontWithSize(14), defaultTextColor()};
    if (!busy_) setAttributedTitle(tmpAttriTitle_);
}

QWidget* VmDefaultButton::hudBgView() {
    if (!hudBgView_) {
        hudBgView_ = new QWidget(this);
        hudBgView_->setObjectName(QStringLiteral("hudBgView"));
        hudBgView_->setAttribute(Qt::WA_TransparentForMouseEvents);
        setCornerRadius(hudBgView_, 4);
        hudBgView_->hide();
        vm_pinToParent(hudBgView_);
    }
    return hudBgView_;
}

VmSpinnerView* VmDefaultButton::hudView() {
    if (!hudView_) {
        const QString picture = btnStyle_ == kPurpleOutline
                                    ? QStringLiteral("icon_purpleBtn_hudCircle")
                                    : QStringLiteral("icon_defaultBtn_hudCircle");
        // Makes the background if needed, so either view can be asked for first.
        QWidget* background = hudBgView();
        hudView_ = new VmSpinnerView(picture, background);
        hudView_->setObjectName(QStringLiteral("hudView"));
        QWidget* spinner = hudView_;
        // Centres the spinner at its hinted size: one 16 wide in a background 100 wide starts at
        // 42.
        vm_onResize(background, spinner, [spinner, background] {
            const QSize size = spinner->sizeHint();
            spinner->setGeometry((background->width() - size.width()) / 2,
                                 (background->height() - size.height()) / 2, size.width(),
                                 size.height());
        });
    }
    return hudView_;
}

void VmDefaultButton::showHUD() {
    // A second showHUD must not save the empty busy title over the real one.
    if (!busy_) tmpAttriTitle_ = attributedTitle();
    busy_ = true;
    VmButtonTitle empty = attributedTitle();
    empty.text.clear();
    setAttributedTitle(empty);
    setEnabled(false);
    // Fetched before the background is sized, so that its resize callback is already in place.
    VmSpinnerView* spinner = hudView();
    hudBgView()->setGeometry(rect());
    hudBgView()->show();
    hudBgView()->raise();
    spinner->startSpinning();
}

void VmDefaultButton::hideHUD() {
    // Cleared first, because the setVisualState call at the end recolours only a button that is
    // not busy.
    busy_ = false;
    setAttributedTitle(tmpAttriTitle_);
    setEnabled(true);
    // Tests the members instead of calling the accessors, which would create the views for a
    // button that was never busy.
    if (hudView_) hudView_->stopSpinning();
    if (hudBgView_) hudBgView_->hide();
    // The saved title may carry the colour of an earlier state; this applies the current one.
    setVisualState(state_);
}

void VmDefaultButton::paintEvent(QPaintEvent*) {
    const StateColors colors = colorsFor(state_);
    const qreal radius = currentCornerRadius();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.addRoundedRect(QRectF(rect()), radius, radius);
    if (look_ == Look::GreyOutline) {
        const QPixmap picture =
            vmImageNamed(QStringLiteral("img_defaultBtn_default"), size(), devicePixelRatioF());
        if (!picture.isNull()) {
            // Keeps the rounded clip to the picture, so that it does not cut into the border and
            // title drawn later.
            painter.save();
            painter.setClipPath(body);
            painter.drawPixmap(rect(), picture);
            painter.restore();
        }
    }
    if (colors.background.isValid()) painter.fillPath(body, colors.background);
    if (colors.border.isValid()) {
        const qreal borderWidth = look_ == Look::PurpleOutline ? 0.5 : 1.0;
        // A pen draws centred on its path, so the path moves in by half the width to stay inside
        // the button: a 0.5 border at radius 10 is inset by 0.25 and has radius 9.75.
        const qreal inset = borderWidth / 2;
        painter.setPen(QPen(colors.border, borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                                radius - inset, radius - inset);
    }
    paintTitle(painter);
}

void VmDefaultButton::enterEvent(QEnterEvent* event) {
    VmOffsetButton::enterEvent(event);
    setVisualState(VisualState::Hover);
}

void VmDefaultButton::leaveEvent(QEvent* event) {
    VmOffsetButton::leaveEvent(event);
    setVisualState(VisualState::Normal);
}

void VmDefaultButton::mousePressEvent(QMouseEvent* event) {
    setVisualState(VisualState::Pressed);
    VmOffsetButton::mousePressEvent(event);
}

void VmDefaultButton::mouseReleaseEvent(QMouseEvent* event) {
    // Set before the base class handles the release, since a click handler run from there may
    // change or delete the button.
    setVisualState(VisualState::Normal);
    VmOffsetButton::mouseReleaseEvent(event);
}

void VmDefaultButton::hideEvent(QHideEvent* event) {
    VmOffsetButton::hideEvent(event);
    // A button hidden under the pointer could otherwise come back still looking hovered or
    // pressed.
    setVisualState(VisualState::Normal);
}
