/*
 * Finds pictures in the Qt resources by bare name and draws them, as vector when an .svg exists
 * and as a bitmap otherwise. The free functions resolve the name on each call, while VmImageView
 * resolves it once in setImageName() and keeps either a renderer or a pixmap. Its size hint and
 * painting then go by whichever of the two is set.
 */
#include "kit/VmImage.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

QString vmImagePath(const QString& name) {
    if (name.isEmpty()) return {};
    for (const char* suffix : {".svg", ".png"}) {
        const QString path = QStringLiteral(":/") + name + QLatin1String(suffix);
        if (QFile::exists(path)) return path;
    }
    return {};
}

QSize vmImageSize(const QString& name) {
    const QString path = vmImagePath(name);
    if (path.endsWith(QLatin1String(".svg"))) return QSvgRenderer(path).defaultSize();
    if (!path.isEmpty()) return QPixmap(path).size();
    return {};
}

QPixmap vmImageNamed(const QString& name, QSize size, qreal devicePixelRatio) {
    const QString path = vmImagePath(name);
    if (path.isEmpty()) return {};
    if (!path.endsWith(QLatin1String(".svg"))) {
        QPixmap pixmap(path);
        return size.isEmpty()
                   ? pixmap
                   : pixmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QSvgRenderer renderer(path);
    if (size.isEmpty()) size = renderer.defaultSize();
    // The bitmap is allocated in device pixels but painted in logical ones: size 20x20 at ratio 2
    // gives 40x40 pixels, and the render target below stays 20x20.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined contents, which would show through the transparent parts of the
    // picture.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

VmImageView::VmImageView(const QString& imageName, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setImageName(imageName);
}

void VmImageView::setImageName(const QString& name) {
    imageName_ = name;
    // Both sources are reset first, so a name that resolves to nothing leaves an empty view and
    // not the previous picture.
    delete renderer_;
    renderer_ = nullptr;
    raster_ = QPixmap();
    const QString path = vmImagePath(name);
    if (path.endsWith(QLatin1String(".svg"))) {
        renderer_ = new QSvgRenderer(path, this);
    } else if (!path.isEmpty()) {
        raster_ = QPixmap(path);
    }
    updateGeometry();
    update();
}

void VmImageView::setScaling(Scaling scaling) {
    scaling_ = scaling;
    update();
}

void VmImageView::setRotationDegrees(qreal degrees) {
    rotationDegrees_ = degrees;
    update();
}

QSize VmImageView::sizeHint() const {
    if (renderer_) return renderer_->defaultSize();
    if (!raster_.isNull()) return raster_.size();
    return {0, 0};
}

void VmImageView::paintEvent(QPaintEvent*) {
    const QSizeF natural = sizeHint();
    if (natural.isEmpty()) return;
    // Starts as Stretch, the full view. ProportionallyDown only shrinks: a 200x100 picture in a
    // 50x50 view is drawn 50x25, while a 20x10 one keeps its size.
    QSizeF drawn = size();
    if (scaling_ == Scaling::None) {
        drawn = natural;
    } else if (scaling_ == Scaling::ProportionallyDown &&
               (natural.width() > width() || natural.height() > height())) {
        drawn = natural.scaled(size(), Qt::KeepAspectRatio);
    } else if (scaling_ == Scaling::ProportionallyDown) {
        drawn = natural;
    }
    const QPointF centre = QRectF(rect()).center();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // With the origin moved to the centre, the rotation turns about it and the target is laid out
    // symmetrically around zero.
    painter.translate(centre);
    painter.rotate(rotationDegrees_);
    const QRectF target(-drawn.width() / 2, -drawn.height() / 2, drawn.width(), drawn.height());
    if (renderer_) {
        renderer_->render(&painter, target);
    } else {
        painter.drawPixmap(target, raster_, QRectF(raster_.rect()));
    }
}
