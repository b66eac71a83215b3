#include "shell/VmFirstFrameReport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>

#include "kit/VmAfterFirstPaint.h"

void installFirstFrameReport(QWidget* window) {
    if (!qEnvironmentVariableIsSet("VELMORA_REPORT_FIRST_FRAME")) return;
    const bool quit = qgetenv("VELMORA_REPORT_FIRST_FRAME") == "quit";
    runAfterFirstPaint(
        window,
        [quit] {
            // The display server has then taken every request of the frame.
            QGuiApplication::sync();
            std::fputs(kFirstFrameLine, stdout);
            std::fflush(stdout);
            if (quit) QCoreApplication::quit();
        },
        -1);
}
