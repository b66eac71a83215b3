// The settings every toast reads: style, duration and position. Main thread only.
#pragma once

#include <QString>
#include <QVariant>

#include "toast/VmToastStyle.h"

// Position values: one of these strings (letter case ignored) or a QPointF origin.
inline constexpr const char* VmToastPositionTop = "VmToastPositionTop";
inline constexpr const char* VmToastPositionCenter = "VmToastPositionCenter";
inline constexpr const char* VmToastPositionBottom = "VmToastPositionBottom";

class VmToastManager {
  public:
    static VmToastManager* sharedManager();

    static VmToastStyle& sharedStyle() { return sharedManager()->style_; }
    static void setSharedStyle(const VmToastStyle& style) { sharedManager()->style_ = style; }
    static double defaultDuration() { return sharedManager()->duration_; }
    static void setDefaultDuration(double seconds) { sharedManager()->duration_ = seconds; }
    static QVariant defaultPosition() { return sharedManager()->position_; }
    // Accepts a position string or a point; anything else is ignored.
    static void setDefaultPosition(const QVariant& position);

  private:
    VmToastManager() = default;

    VmToastStyle style_ = VmToastStyle::initWithDefaultStyle();
    double duration_ = 3.0;
    QVariant position_ = QString::fromLatin1(VmToastPositionCenter);
};
