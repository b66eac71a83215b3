// Bounded waits of the gallery programs for what their windows do on their own.
#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>

// Lets fades, layouts and paints finish.
inline void settle(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `sender` emits `signal` (written with SIGNAL()), at most
// `milliseconds`.
inline void waitForSignal(const QObject* sender, const char* signal, int milliseconds) {
    QEventLoop loop;
    QObject::connect(sender, signal, &loop, SLOT(quit()));
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}
