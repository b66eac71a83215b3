/*
 * Chains zero-delay timers: each one runs a step and only then queues the next, so waiting events
 * get their turn, and the list moves along uncopied.
 */
#include "kit/VmRunInTurns.h"

#include <QTimer>

namespace {

void runFrom(QObject* context, std::vector<std::function<void()>> steps, size_t next) {
    if (next == steps.size()) return;
    QTimer::singleShot(0, context, [context, steps = std::move(steps), next]() mutable {
        steps[next]();
        runFrom(context, std::move(steps), next + 1);
    });
}

}  // namespace

void runInTurns(QObject* context, std::vector<std::function<void()>> steps) {
    runFrom(context, std::move(steps), 0);
}
