// The cold-start baseline: the least a Qt Widgets program does to put a window of the
// application's size on screen, with the same first-frame report.
#include <QApplication>
#include <QWidget>

#include "shell/VmFirstFrameReport.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(800, 600);  // the main window's size at launch
    installFirstFrameReport(&window);
    window.show();
    return QApplication::exec();
}
