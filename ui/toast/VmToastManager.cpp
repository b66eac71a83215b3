/*
 * Creates the one settings object on first use and checks a default position by its type, not its
 * text.
 */
#include "toast/VmToastManager.h"

#include <QPointF>

VmToastManager* VmToastManager::sharedManager() {
    static VmToastManager manager;
    return &manager;
}

void VmToastManager::setDefaultPosition(const QVariant& position) {
    const int type = position.typeId();
    if (type == QMetaType::QString || type == QMetaType::QPointF || type == QMetaType::QPoint) {
        sharedManager()->position_ = position;
    }
}
