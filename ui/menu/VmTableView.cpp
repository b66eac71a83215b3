#include "menu/VmTableView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QVariant>

namespace {

constexpr const char* kIdentifierProperty = "vmReuseIdentifier";

}  // namespace

VmTableView::VmTableView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    vm_makeKeyboardControl(this, QStringLiteral("Provider node list"), QAccessible::List);
    // A click gives the list the keyboard focus too, as a list does.
    setFocusPolicy(Qt::StrongFocus);
}

int VmTableView::markedRow() const {
    for (qsizetype row = 0; row < rows_.size(); ++row) {
        if (vm_isAccessibleSelected(rows_[row])) return static_cast<int>(row);
    }
    return rows_.isEmpty() ? -1 : 0;
}

QRect VmTableView::keyboardFocusRect() const {
    const QWidget* row = viewAtRow(keyboardRow_);
    return row ? row->geometry() : QRect();
}

void VmTableView::enterKeyboardFocus(bool) {
    keyboardRow_ = markedRow();
    vm_keyboardFocusPartChanged();
}

void VmTableView::activateKeyboardFocus() {
    if (keyboardRow_ < 0) keyboardRow_ = markedRow();
    selectFromKeyboard(keyboardRow_);
}

void VmTableView::selectFromKeyboard(int row) {
    if (row < 0 || row >= rows_.size() || !source_) return;
    keyboardRow_ = row;
    if (source_->shouldSelectRow(this, row)) selectedRow_ = row;
    if (QWidget* view = viewAtRow(keyboardRow_)) {
        QAccessibleEvent event(view, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
    vm_keyboardFocusPartChanged();
}

void VmTableView::setIdentifier(QWidget* view, const QString& identifier) {
    view->setProperty(kIdentifierProperty, identifier);
}

QWidget* VmTableView::makeViewWithIdentifier(const QString& identifier) {
    for (qsizetype i = 0; i < reusable_.size(); ++i) {
        if (reusable_[i]->property(kIdentifierProperty).toString() == identifier) {
            return reusable_.takeAt(i);
        }
    }
    return nullptr;
}

void VmTableView::reloadData() {
    for (QWidget* row : rows_)
        row->hide();
    reusable_.append(rows_);
    rows_.clear();
    const int count = source_ ? source_->numberOfRowsInTableView(this) : 0;
    for (int row = 0; row < count; ++row) {
        QWidget* view = source_->viewForRow(this, row);
        if (!view) continue;
        reusable_.removeAll(view);
        view->setParent(this);
        rows_.append(view);
    }
    layoutRows();
    for (QWidget* view : rows_)
        view->show();
    // The keyboard stays on the selected node, which may now be at another row.
    // The window's own focus: the list keeps it while another window is active.
    if (window()->focusWidget() == this) {
        keyboardRow_ = markedRow();
        vm_keyboardFocusPartChanged();
    } else if (keyboardRow_ >= rows_.size()) {
        keyboardRow_ = -1;
    }
}

void VmTableView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    keyboardRow_ = markedRow();
}

QWidget* VmTableView::viewAtRow(int row) const {
    return row >= 0 && row < rows_.size() ? rows_[row] : nullptr;
}

int VmTableView::rowAtPoint(QPoint point) const {
    for (qsizetype row = 0; row < rows_.size(); ++row) {
        if (rows_[row]->geometry().contains(point)) return static_cast<int>(row);
    }
    return -1;
}

void VmTableView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    const int row = rowAtPoint(event->position().toPoint());
    if (row < 0 || !source_) return;
    if (source_->shouldSelectRow(this, row)) selectedRow_ = row;
}

void VmTableView::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (event->modifiers() & ~Qt::KeypadModifier) return;
    const int from = keyboardRow_ >= 0 && keyboardRow_ < rows_.size() ? keyboardRow_ : markedRow();
    if (event->key() == Qt::Key_Up && from > 0) selectFromKeyboard(from - 1);
    if (event->key() == Qt::Key_Down && from >= 0 && from + 1 < rows_.size())
        selectFromKeyboard(from + 1);
}

void VmTableView::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
}

void VmTableView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutRows();
}

void VmTableView::layoutRows() {
    int top = 0;
    for (qsizetype row = 0; row < rows_.size(); ++row) {
        const int height = source_ ? source_->heightOfRow(this, static_cast<int>(row)) : 0;
        rows_[row]->setGeometry(0, top, width(), height);
        top += height;
    }
}
