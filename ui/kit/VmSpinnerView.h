// A picture that turns clockwise once a second while spinning: the busy spinner of
// buttons and of the busy overlay.
#pragma once

#include "kit/VmImage.h"

class QVariantAnimation;

class VmSpinnerView : public VmImageView {
    Q_OBJECT
  public:
    explicit VmSpinnerView(const QString& imageName, QWidget* parent = nullptr);

    // Starts the endless turn from the current moment; starting again restarts it.
    void startSpinning();
    void stopSpinning();
    bool isSpinning() const;
    // The turn as an animated angle in radians, from 2π down to 0 per second ("rotation").
    const QVariantAnimation* rotationAnimation() const { return rotation_; }

    // On a top-left-origin screen a falling angle turns clockwise.
    static qreal clockwiseDegreesForAngle(qreal radians);

  private:
    QVariantAnimation* rotation_;  // child
};
