/*
 * Paints picture buttons and wires up clicks. VmImageButton derives a target size from its
 * scaling, asks for the picture at that size and the screen's pixel ratio, and draws it centred.
 * Clicks are caught by a replaceable child object, by an unpainted button laid over a widget, or
 * by a direct connection.
 */
#include "kit/VmButtons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "kit/VmKeyboardAccess.h"
#include "kit/VmViewExtensions.h"

VmImageButton::VmImageButton(const QString& imageName, QWidget* parent) : QAbstractButton(parent) {
    // Its owner names it by what it does.
    vm_makeKeyboardControl(this, QString());
    setImageName(imageName);
}

void VmImageButton::setImageName(const QString& name) {
    imageName_ = name;
    // The size hint follows the picture, so layouts have to ask for it again.
    updateGeometry();
    update();
}

void VmImageButton::setImageScaling(VmImageView::Scaling scaling) {
    scaling_ = scaling;
    update();
}

void VmImageButton::setBordered(bool bordered) {
    bordered_ = bordered;
    update();
}

QSize VmImageButton::sizeHint() const {
    const QSize natural = vmImageSize(imageName_);
    return natural.isEmpty() ? QSize(34, 34) : natural;
}

void VmImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Stretch fills the button, as does any picture without a natural size.
    QSizeF drawn = size();
    const QSizeF natural = vmImageSize(imageName_);
    if (scaling_ == VmImageView::Scaling::None && !natural.isEmpty()) {
        drawn = natural;
    } else if (scaling_ == VmImageView::Scaling::ProportionallyDown && !natural.isEmpty()) {
        // Only ever shrinks: in a 20 × 20 button a 40 × 20 picture is drawn 20 × 10, and a 10 × 10
        // one stays as it is.
        drawn = natural.width() > width() || natural.height() > height()
                    ? natural.scaled(size(), Qt::KeepAspectRatio)
                    : natural;
    }
    QRectF target(QPointF(0, 0), drawn);
    target.moveCenter(QRectF(rect()).center());
    const QPixmap picture = vmImageNamed(imageName_, target.size().toSize(), devicePixelRatioF());
    if (isDown()) painter.setOpacity(0.7);
    if (!picture.isNull()) painter.drawPixmap(target.topLeft(), picture);
    if (bordered_) {
        // Undoes the pressed dimming, so the border looks the same in both states.
        painter.setOpacity(1);
        painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
        // Half a pixel in, so that the 1-wide line lies wholly inside the button.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
}

void VmImageButton::mouseDoubleClickEvent(QMouseEvent* event) {
    if (ignoresMultiClick_) {
        // The default handler treats the double click as another press, which would lead to a
        // second clicked().
        event->accept();
        return;
    }
    QAbstractButton::mouseDoubleClickEvent(event);
}

VmPointBtn::VmPointBtn(const QString& imageName, QWidget* parent)
    : VmImageButton(imageName, parent) {
    setCursor(Qt::PointingHandCursor);
}

namespace {

// Holds a button's click callback; replacing it drops the earlier connection with it.
class VmClickBlock : public QObject {
  public:
    VmClickBlock(QAbstractButton* button, std::function<void(QAbstractButton*)> callback)
        : QObject(button) {
        // addClickBlock looks the block up by this name.
        setObjectName(QStringLiteral("vm_clickBlock"));
        connect(button, &QAbstractButton::clicked, this,
                [button, callback = std::move(callback)] { callback(button); });
    }
};

// Draws nothing; only takes clicks.
class VmCoverButton : public QAbstractButton {
  public:
    explicit VmCoverButton(QWidget* parent) : QAbstractButton(parent) {
        vm_makeKeyboardControl(this, QString());
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    }

  protected:
    void paintEvent(QPaintEvent*) override {}
};

}  // namespace

void addClickBlock(QAbstractButton* button, std::function<void(QAbstractButton*)> callback) {
    // Only direct children are searched, so a button nested inside this one keeps its callback. An
    // empty new callback just removes the old one.
    delete button->findChild<VmClickBlock*>(QStringLiteral("vm_clickBlock"),
                                            Qt::FindDirectChildrenOnly);
    if (callback) new VmClickBlock(button, std::move(callback));
}

QAbstractButton* coverBtn(QWidget* over) {
    auto* button = new VmCoverButton(over);
    button->setObjectName(QStringLiteral("coverBtn"));
    vm_pinToParent(button);
    // Raises it above the children that exist now; ones added to the widget later are stacked over
    // it and take the clicks there.
    button->raise();
    button->show();
    return button;
}

VmImageButton* defaultCancelButton(std::function<void()> callback, QWidget* parent) {
    auto* button = new VmImageButton(QStringLiteral("icon_customView_cancel"), parent);
    button->setObjectName(QStringLiteral("cancelBtn"));
    button->setAccessibleName(QStringLiteral("Close"));
    button->setFixedSize(34, 34);
    button->setImageScaling(VmImageView::Scaling::None);
    QObject::connect(button, &QAbstractButton::clicked, button, [callback] {
        // An empty callback is allowed; the click then does nothing here.
        if (callback) callback();
    });
    return button;
}
