#include "menu/VmTableView.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVariant>
#include <algorithm>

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
    const int count = numberOfRows();
    for (int row = 0; source_ && row < count; ++row) {
        if (source_->isRowMarked(const_cast<VmTableView*>(this), row)) return row;
    }
    return count > 0 ? 0 : -1;
}

QRect VmTableView::keyboardFocusRect() const {
    return rectOfRow(keyboardRow_);
}

void VmTableView::enterKeyboardFocus(bool) {
    keyboardRow_ = markedRow();
    buildRows();
    vm_keyboardFocusPartChanged();
}

void VmTableView::activateKeyboardFocus() {
    if (keyboardRow_ < 0) keyboardRow_ = markedRow();
    selectFromKeyboard(keyboardRow_);
}

void VmTableView::selectFromKeyboard(int row) {
    if (row < 0 || row >= numberOfRows() || !source_) return;
    keyboardRow_ = row;
    // The row a screen reader is told about has a view even when it is scrolled out of sight.
    buildRows();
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
    // The views stay shown and are offered again first, in row order, so that the same rows
    // get their own views back: hiding and showing the hundred views of a long list took most
    // of a frame. Only the view under the mouse is hidden; shown again, it is entered again as
    // it was before the reload.
    QList<QWidget*> views;
    int hoveredRow = -1;
    QWidget* hoveredView = nullptr;
    for (const auto& [row, view] : built_) {
        if (view->underMouse()) {
            hoveredRow = row;
            hoveredView = view;
            view->hide();
        }
        views.append(view);
    }
    reusable_ = views + reusable_;
    built_.clear();
    const int count = source_ ? source_->numberOfRowsInTableView(this) : 0;
    tops_.assign(static_cast<size_t>(count) + 1, 0);
    for (int row = 0; row < count; ++row)
        tops_[row + 1] = tops_[row] + source_->heightOfRow(this, row);
    // The keyboard stays on the selected node, which may now be at another row.
    // The window's own focus: the list keeps it while another window is active.
    const bool focused = window()->focusWidget() == this;
    if (focused) {
        keyboardRow_ = markedRow();
    } else if (keyboardRow_ >= count) {
        keyboardRow_ = -1;
    }
    buildRows();
    // Rows that moved put another view under the mouse: that one is entered instead.
    if (QWidget* now = viewAtRow(hoveredRow); now && now != hoveredView) {
        now->hide();
        now->show();
    }
    if (focused) vm_keyboardFocusPartChanged();
}

void VmTableView::watchScrollArea() {
    QAbstractScrollArea* found = nullptr;
    for (QWidget* up = parentWidget(); up && !found; up = up->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(up);
        if (area && area->viewport()->isAncestorOf(this)) found = area;
    }
    if (found == area_) return;
    if (area_) {
        disconnect(area_->verticalScrollBar(), nullptr, this, nullptr);
        area_->viewport()->removeEventFilter(this);
    }
    area_ = found;
    watchedViewport_ = area_ ? area_->viewport() : nullptr;
    if (!area_) return;
    // Connected after the scroll view's own handling, which has moved the content by then.
    connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildRows(); });
    area_->viewport()->installEventFilter(this);
}

std::pair<int, int> VmTableView::rowsToBuild() const {
    const int count = numberOfRows();
    if (count <= kMinimumBuiltRows) return {0, count};
    // Outside a scroll view the whole list shows.
    int top = 0;
    int bottom = tops_.back();
    if (area_) {
        top = mapFrom(area_->viewport(), QPoint(0, 0)).y();
        bottom = top + area_->viewport()->height();
    }
    const auto rowAt = [this, count](int y) {
        const auto after = std::upper_bound(tops_.begin(), tops_.end(), y);
        return std::clamp(static_cast<int>(after - tops_.begin()) - 1, 0, count - 1);
    };
    int first = std::max(0, rowAt(top) - kSpareRows);
    int last = std::min(count, rowAt(bottom) + 1 + kSpareRows);
    if (last - first < kMinimumBuiltRows) {
        last = std::min(count, first + kMinimumBuiltRows);
        first = std::max(0, last - kMinimumBuiltRows);
    }
    return {first, last};
}

void VmTableView::buildRows() {
    // Between a change of the source's rows and the reload that follows it, nothing is built.
    if (!source_ || source_->numberOfRowsInTableView(this) != numberOfRows()) return;
    watchScrollArea();
    const std::pair<int, int> span = rowsToBuild();
    const auto wanted = [&](int row) {
        return (row >= span.first && row < span.second) || row == keyboardRow_;
    };
    for (auto it = built_.begin(); it != built_.end();) {
        if (wanted(it->first)) {
            ++it;
            continue;
        }
        reusable_.append(it->second);
        it = built_.erase(it);
    }
    std::vector<int> added;
    const auto build = [&](int row) {
        if (row < 0 || row >= numberOfRows() || built_.count(row)) return;
        QWidget* view = source_->viewForRow(this, row);
        if (!view) return;
        reusable_.removeAll(view);
        if (view->parentWidget() != this) view->setParent(this);
        placeRow(row, view);
        if (view->isHidden()) view->show();
        built_[row] = view;
        added.push_back(row);
    };
    for (int row = span.first; row < span.second; ++row)
        build(row);
    build(keyboardRow_);
    std::sort(added.begin(), added.end());
    for (QWidget* view : reusable_) {
        if (!view->isHidden()) view->hide();
    }
    // Screen readers list the rows in the order of the list's children: a view given to a new
    // row takes its place among the others.
    QWidget* below = nullptr;
    for (auto it = built_.rbegin(); it != built_.rend(); ++it) {
        if (std::binary_search(added.begin(), added.end(), it->first)) {
            below ? it->second->stackUnder(below) : it->second->raise();
        }
        below = it->second;
    }
}

void VmTableView::placeRow(int row, QWidget* view) {
    view->setGeometry(rectOfRow(row));
}

void VmTableView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    keyboardRow_ = markedRow();
    buildRows();
}

QWidget* VmTableView::viewAtRow(int row) const {
    const auto found = built_.find(row);
    return found == built_.end() ? nullptr : found->second;
}

QRect VmTableView::rectOfRow(int row) const {
    if (row < 0 || row >= numberOfRows()) return {};
    return QRect(0, tops_[row], width(), tops_[row + 1] - tops_[row]);
}

int VmTableView::rowAtPoint(QPoint point) const {
    if (point.x() < 0 || point.x() >= width() || point.y() < 0 || point.y() >= tops_.back())
        return -1;
    const auto after = std::upper_bound(tops_.begin(), tops_.end(), point.y());
    return static_cast<int>(after - tops_.begin()) - 1;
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
    const int from =
        keyboardRow_ >= 0 && keyboardRow_ < numberOfRows() ? keyboardRow_ : markedRow();
    if (event->key() == Qt::Key_Up && from > 0) selectFromKeyboard(from - 1);
    if (event->key() == Qt::Key_Down && from >= 0 && from + 1 < numberOfRows())
        selectFromKeyboard(from + 1);
}

void VmTableView::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
}

void VmTableView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (const auto& [row, view] : built_)
        placeRow(row, view);
    buildRows();
}

void VmTableView::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    buildRows();
}

bool VmTableView::eventFilter(QObject* watched, QEvent* event) {
    // Compared as a plain object: while the scroll view is being destroyed its children still
    // get events, and it is no longer a scroll view.
    if (event->type() == QEvent::Resize && watched == watchedViewport_.data()) buildRows();
    return QWidget::eventFilter(watched, event);
}
