/*
 * Runs the database open on a second thread and carries a failure's message back to the main
 * thread. Both sides meet in a shared State: the opening thread reports either its end or an
 * alert, and finish() or the destructor waits for whichever comes first. After an alert the
 * opening thread stays blocked in the handler until finish() has shown it.
 */
#include "shell/VmStoreOpening.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

struct VmStoreOpening::State {
    void (*showAlert)(const char*) = nullptr;
    std::mutex mu;  // guards the rest
    std::condition_variable changed;
    bool ended = false;                // the open returned
    std::optional<std::string> alert;  // a failure's message, until it is shown
    bool alertClosed = false;          // the opening thread may go on
};

VmStoreOpening::State* VmStoreOpening::opening = nullptr;

void VmStoreOpening::handOverAlert(const char* message) {
    State& state = *opening;
    std::unique_lock lock(state.mu);
    // A null message still counts as an alert, with empty text.
    state.alert = message ? message : "";
    state.changed.notify_all();
    state.changed.wait(lock, [&] { return state.alertClosed; });
}

VmStoreOpening::VmStoreOpening(Core core, void (*showAlert)(const char* message))
    : core_(std::move(core)), state_(std::make_shared<State>()) {
    state_->showAlert = showAlert;
    opening = state_.get();
    core_.setAlertHandler(&VmStoreOpening::handOverAlert);
    thread_ = std::thread([open = core_.open, state = state_] {
        open();
        std::lock_guard lock(state->mu);
        state->ended = true;
        state->changed.notify_all();
    });
}

VmStoreOpening::~VmStoreOpening() {
    // After finish() the thread is already joined.
    if (!thread_.joinable()) return;
    std::unique_lock lock(state_->mu);
    state_->changed.wait(lock, [this] { return state_->ended || state_->alert; });
    const bool ended = state_->ended;
    lock.unlock();
    if (ended) {
        thread_.join();
    } else {
        // Not ended means an alert is pending and its thread waits for alertClosed, which nobody
        // will set now, so a join would hang.
        thread_.detach();
    }
}

void VmStoreOpening::finish() {
    std::unique_lock lock(state_->mu);
    state_->changed.wait(lock, [this] { return state_->ended || state_->alert; });
    if (state_->alert) {
        const std::string message = *state_->alert;
        lock.unlock();
        state_->showAlert(message.c_str());
        lock.lock();
        state_->alertClosed = true;
        state_->changed.notify_all();
    }
    lock.unlock();
    // After a failure the core ends the process before the open returns.
    thread_.join();
    core_.setAlertHandler(state_->showAlert);
}
