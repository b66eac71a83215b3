#include "kit/VmAccessibleAudit.h"

#include <QAccessible>
#include <QWidget>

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

void walk(QAccessibleInterface* node, QStringList& problems, int depth) {
    // Widget trees are shallow; the bound only guards against a cycle in a broken tree.
    if (!node || !node->isValid() || depth > 64) return;
    const QAccessible::State state = node->state();
    if (state.invisible) return;
    auto* widget = qobject_cast<QWidget*>(node->object());
    const bool control = widget && state.focusable && !widget->isWindow();
    const QAccessible::Role role = node->role();
    if (control && (node->text(QAccessible::Name).trimmed().isEmpty() ||
                    role == QAccessible::NoRole || role == QAccessible::Client))
        problems.append(describe(node));
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), problems, depth + 1);
}

}  // namespace

QStringList vm_unnamedFocusableControls(QWidget* root) {
    QStringList problems;
    walk(QAccessible::queryAccessibleInterface(root), problems, 0);
    return problems;
}
