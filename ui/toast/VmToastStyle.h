// How toasts fade and how far they sit from the host's centre line.
#pragma once

struct VmToastStyle {
    double fadeDuration = 0.2;  // seconds, in and out
    double horizontalPadding = 0;
    double verticalPadding = 0;

    static VmToastStyle initWithDefaultStyle() { return VmToastStyle{}; }
};
