// Long main-thread work cut into steps, so that the windows paint and take input between them.
#pragma once

#include <QObject>
#include <functional>
#include <vector>

// Runs each step in a turn of the event loop of its own, queued behind what is already waiting
// there; the steps left are dropped once `context` is destroyed. Main thread only.
void runInTurns(QObject* context, std::vector<std::function<void()>> steps);
