#include "kit/VmAccessibleAudit.h"

#include <QAccessible>
#include <QWidget>

#include "kit/VmKeyboardAccess.h"

namespace {

QString describe(QAccessibleInterface* node) {
    QObject* object = node->object();
    const QString path = object ? QStringLiteral("%1 \"%2\"")
                                      .arg(QString::fromLatin1(object->metaObject()->className()),
                                           object->objectName())
                                : QStringLiteral("(no object)");
    return QStringLiteral("%1: role %2, name \"%3\"")
        .arg(path)
        .arg(static_cast<int>(node->role()))
        .arg(node->text(QAccessible::Name));
}

// A web engine's view reports a generic role; what it shows is the web document inside it.
bool hostsWebDocument(QAccessibleInterface* node) {
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (child && child->role() == QAccessible::WebDocument) return true;
    }
    return false;
}

bool lacksNameOrRole(QAccessibleInterface* node) {
    const QAccessible::Role role = node->role();
    if (node->text(QAccessible::Name).trimmed().isEmpty() || role == QAccessible::NoRole)
        return true;
    return role == QAccessible::Client && !hostsWebDocument(node);
}

void walk(QAccessibleInterface* node, QStringList& problems, int depth) {
    // Widget trees are shallow; the bound only guards against a cycle in a broken tree.
    if (!node || !node->isValid() || depth > 64) return;
    const QAccessible::State state = node->state();
    if (state.invisible) return;
    auto* widget = qobject_cast<QWidget*>(node->object());
    const bool control = widget && state.focusable && !widget->isWindow();
    if (control && lacksNameOrRole(node)) problems.append(describe(node));
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), problems, depth + 1);
}

}  // namespace

QStringList vm_unnamedFocusableControls(QWidget* root) {
    QStringList problems;
    walk(QAccessible::queryAccessibleInterface(root), problems, 0);
    // Some interfaces (a web view's) do not report the focus their widget takes; what Tab
    // reaches is checked as well.
    for (QWidget* stop : vm_keyboardStops(root)) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(stop);
        if (!node || !lacksNameOrRole(node)) continue;
        const QString problem = describe(node);
        if (!problems.contains(problem)) problems.append(problem);
    }
    return problems;
}
