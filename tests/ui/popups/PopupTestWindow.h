// A registered 800 × 600 main window whose content view hosts the pop-ups under test.
#pragma once

#include <QMainWindow>
#include <QTest>

#include "kit/VmFlipView.h"
#include "kit/VmWindowManager.h"

struct PopupTestWindow {
    QMainWindow window;
    VmFlipView* content = new VmFlipView;

    PopupTestWindow() {
        window.setCentralWidget(content);
        window.resize(800, 600);
        VmWindowManager::sharedManager()->setVmMainWindow(&window);
        window.show();
    }
    ~PopupTestWindow() { VmWindowManager::sharedManager()->setVmMainWindow(nullptr); }

    bool exposed() { return QTest::qWaitForWindowExposed(&window); }

    // Clicks whatever widget a real click at this point of the content view would reach.
    void clickAt(QPoint point) {
        QWidget* target = content->childAt(point);
        if (!target) target = content;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(content, point));
    }
};
