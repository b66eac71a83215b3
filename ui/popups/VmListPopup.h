// The drop-down list: a white list of items at a point of a parent view, closed by a click
// outside it.
#pragma once

#include <QPoint>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QWidget;
class VmFlipPopView;

// Row height of one item and the list's width.
inline constexpr int kListItemHeight = 27;
inline constexpr int kListWidth = 80;

// Shows the list on the parent with its top-left corner at the point. A click on an item calls
// the callback with the item's button (its "tag" property is the item's index) and the pop-up.
VmFlipPopView* showListPopup(QWidget* parent, QPoint point, const QStringList& items,
                             std::function<void(QAbstractButton*, VmFlipPopView*)> callback);
