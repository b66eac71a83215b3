/*
 * Builds the one signal object on the first call to shared().
 */
#include "kit/VmNotifications.h"

VmNotifications* VmNotifications::shared() {
    static VmNotifications notifications;
    return &notifications;
}
