/*
 * Builds a pop-up that holds one rounded white box with a button for each text. The buttons are
 * children of the box, and a click goes to the callback together with the pop-up. Choosing an item
 * closes nothing by itself, so a callback that wants the list gone has to remove the pop-up.
 */
#include "popups/VmListPopup.h"

#include "kit/VmColor.h"
#include "kit/VmFont.h"
#include "kit/VmOffsetButton.h"
#include "kit/VmRoundedView.h"
#include "kit/VmViewExtensions.h"
#include "popups/PopView.h"

VmFlipPopView* showListPopup(QWidget* parent, QPoint point, const QStringList& items,
                             std::function<void(QAbstractButton*, VmFlipPopView*)> callback) {
    auto* popup = new VmFlipPopView();
    popup->setAccessibleName(items.join(QStringLiteral(", ")));
    popup->setDimmingColor(Qt::transparent);

    auto* list = new VmRoundedView(VmRoundedView::kAllCorners, 8);
    list->setObjectName(QStringLiteral("listView"));
    list->setBackgroundColor(Qt::white);
    list->setCursor(Qt::PointingHandCursor);
    // Three items give a box 80 wide and 3 * 27 = 81 high.
    list->setGeometry(point.x(), point.y(), kListWidth,
                      kListItemHeight * static_cast<int>(items.size()));

    QList<QWidget*> rows;
    for (qsizetype index = 0; index < items.size(); ++index) {
        auto* item = new VmOffsetButton(
            VmButtonTitle{items[index], thinFontWithSize(12), defaultTextColor()}, list);
        item->setProperty("tag", static_cast<int>(index));
        // Rows only get their size here; vm_distributeAxis places them below.
        item->setGeometry(0, 0, kListWidth, kListItemHeight);
        // The pop-up is the context object, so the connection ends when it is destroyed.
        QObject::connect(item, &QAbstractButton::clicked, popup, [item, popup, callback] {
            if (callback) callback(item, popup);
        });
        rows.append(item);
    }
    vm_distributeAxis(rows, 1, 0, 0, 0);
    popup->addSubview(list);
    popup->showPopViewOn(parent);
    return popup;
}
