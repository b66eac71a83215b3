#include "shell/VmFirstFrameReport.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "kit/VmAfterFirstPaint.h"

namespace {

// Returns once the display server has taken every request sent so far, the frame's included.
// QGuiApplication::sync() does that too, but then also runs the work queued meanwhile (the
// launch's own deferred set-up), which would be counted as part of the frame.
void waitForDisplayServer() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        QGuiApplication::sync();
        return;
    }
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

}  // namespace

void installFirstFrameReport(QWidget* window) {
    if (!qEnvironmentVariableIsSet("VELMORA_REPORT_FIRST_FRAME")) return;
    const bool quit = qgetenv("VELMORA_REPORT_FIRST_FRAME") == "quit";
    runAfterFirstPaint(
        window,
        [quit] {
            waitForDisplayServer();
            std::fputs(kFirstFrameLine, stdout);
            std::fflush(stdout);
            if (quit) QCoreApplication::quit();
        },
        -1);
}
