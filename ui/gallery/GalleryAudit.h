// The accessible-tree check every gallery program runs on what it draws.
#pragma once

#include <QString>
#include <cstdio>

#include "kit/VmAccessibleAudit.h"

// With VELMORA_GALLERY_AUDIT_ACCESSIBLE set, walks the accessible tree of the window as drawn
// for `name` and reports every focusable control without a name or role; the program then ends
// with status 1 (galleryExitStatus), so that a test can run the gallery as its check.
inline bool& galleryAuditFailed() {
    static bool failed = false;
    return failed;
}
inline void auditAccessibleTree(const char* program, QWidget* window, const QString& name) {
    if (qEnvironmentVariableIsEmpty("VELMORA_GALLERY_AUDIT_ACCESSIBLE")) return;
    for (const QString& problem : vm_unnamedFocusableControls(window)) {
        std::fprintf(stderr, "%s: %s: %s\n", program, qPrintable(name), qPrintable(problem));
        galleryAuditFailed() = true;
    }
}
inline int galleryExitStatus() {
    return galleryAuditFailed() ? 1 : 0;
}
