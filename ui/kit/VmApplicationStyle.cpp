/*
 * Puts off loading two of the style's standard icons. For those, standardIcon returns a QIcon
 * whose engine holds a closure; the first call that draws, measures or tests the icon goes through
 * icon(), which runs the closure and keeps the result. Other icons come straight from the base
 * class.
 */
#include "kit/VmApplicationStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QWidget>
#include <functional>
#include <optional>

namespace {

// An icon made by `make` the first time it is drawn or measured.
class VmDeferredIconEngine : public QIconEngine {
  public:
    explicit VmDeferredIconEngine(std::function<QIcon()> make) : make_(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("VmDeferredIconEngine"); }
    // The copy gets the closure but not the icon already made, so it makes its own on first use.
    QIconEngine* clone() const override { return new VmDeferredIconEngine(make_); }

  private:
    const QIcon& icon() {
        if (!icon_) icon_ = make_();
        return *icon_;
    }

    std::function<QIcon()> make_;
    // Unset until made; a null icon counts as made, so it is not asked for again at each draw.
    std::optional<QIcon> icon_;
};

}  // namespace

QIcon VmApplicationStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                       const QWidget* widget) const {
    if (standardIcon != SP_ToolBarHorizontalExtensionButton &&
        standardIcon != SP_ToolBarVerticalExtensionButton) {
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
    // The widget only chooses the arrow's direction; the option is not kept by the caller.
    const QPointer<QStyle> base(baseStyle());
    // Both pointers are guarded because the icon can outlive the style and the widget: without the
    // style it becomes a null icon, without the widget the style is passed null.
    const QPointer<QWidget> owner(const_cast<QWidget*>(widget));
    return QIcon(new VmDeferredIconEngine([base, owner, standardIcon] {
        return base ? base->standardIcon(standardIcon, nullptr, owner) : QIcon();
    }));
}

void installApplicationStyle() {
    // The application takes ownership of the style object.
    QApplication::setStyle(new VmApplicationStyle);
}
