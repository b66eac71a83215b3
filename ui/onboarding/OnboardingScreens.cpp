/*
 * Registers a maker that returns a new, parentless BeginningView on each call.
 */
#include "onboarding/OnboardingScreens.h"

#include "onboarding/BeginningView.h"
#include "shell/VmScreens.h"

void registerOnboardingScreens() {
    VmScreenMakers makers;
    makers.startScreen = [] { return static_cast<QWidget*>(new BeginningView); };
    registerScreenMakers(makers);
}
