/*
 * Gives callers the address of one manager that lasts until program exit.
 */
#include "kit/VmWindowManager.h"

VmWindowManager* VmWindowManager::sharedManager() {
    static VmWindowManager manager;  // created once, thread-safe
    return &manager;
}
