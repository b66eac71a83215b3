/*
 * Drives the picture's rotation from a looping animation: each animated angle in radians is turned
 * into clockwise degrees and applied to the picture.
 */
#include "kit/VmSpinnerView.h"

#include <QVariantAnimation>
#include <numbers>

VmSpinnerView::VmSpinnerView(const QString& imageName, QWidget* parent)
    : VmImageView(imageName, parent), rotation_(new QVariantAnimation(this)) {
    setScaling(Scaling::None);
    rotation_->setObjectName(QStringLiteral("rotation"));
    rotation_->setStartValue(2 * std::numbers::pi_v<float>);
    rotation_->setEndValue(0.0f);
    rotation_->setDuration(1000);
    rotation_->setLoopCount(-1);
    connect(rotation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        setRotationDegrees(clockwiseDegreesForAngle(value.toReal()));
    });
}

qreal VmSpinnerView::clockwiseDegreesForAngle(qreal radians) {
    // 2π gives 0, π gives 180 and 0 gives 360, so the loop's jump back is not visible.
    return 360.0 - radians * 180.0 / std::numbers::pi;
}

void VmSpinnerView::startSpinning() {
    // start() does nothing on a running animation, so stopping first is what restarts the turn.
    rotation_->stop();
    rotation_->start();
}

void VmSpinnerView::stopSpinning() {
    rotation_->stop();
    // Stopping alone would leave the picture tilted at its last angle.
    setRotationDegrees(0);
}

bool VmSpinnerView::isSpinning() const {
    return rotation_->state() == QAbstractAnimation::Running;
}
