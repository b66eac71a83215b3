// The fixed description of one row of the node screen: its title and its action button.
#pragma once

#include <QString>

struct VmNodeModel {
    QString title;
    QString btnInfo;  // the action button's title
    double btnWidth = 0;

    static VmNodeModel modelWithTitle(const QString& title, const QString& btnInfo,
                                      double btnWidth) {
        return VmNodeModel{title, btnInfo, btnWidth};
    }
};
