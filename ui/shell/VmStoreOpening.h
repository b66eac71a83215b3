// The node database's first creation takes about 2 ms, most of it the disk's flushes. Opened on
// a thread of its own before the application object is made, it overlaps Qt's set-up instead of
// delaying the first frame; the launch waits for it where it opened it before. A failed open's
// alert is shown at that point, on the main thread, as the launch showed it there before.
#pragma once

#include <functional>
#include <memory>
#include <thread>

class VmStoreOpening {
  public:
    struct Core {
        // Opens or creates the database; on a failure it calls the alert handler, then ends the
        // process.
        std::function<void()> open;
        // Registers the handler the core calls with a failure's message.
        std::function<void(void (*handler)(const char* message))> setAlertHandler;
    };

    // Starts opening on a thread of its own. `showAlert` shows a failure's alert on the main
    // thread and returns once it is closed; it is the core's handler again once finish() returns.
    VmStoreOpening(Core core, void (*showAlert)(const char* message));
    // Waits for the open to end. An alert found meanwhile is never shown: this copy ends without
    // a window (another copy runs), and the opening thread waits until the process ends.
    ~VmStoreOpening();
    VmStoreOpening(const VmStoreOpening&) = delete;
    VmStoreOpening& operator=(const VmStoreOpening&) = delete;

    // Call on the main thread before its first call into the core. Waits for the open to end; a
    // failure's alert is shown now, and the opening thread goes on (the core ends the process)
    // only once it is closed.
    void finish();

  private:
    struct State;
    // The core's handler while the database opens: the opening thread hands its message over
    // and waits until the main thread has shown it.
    static void handOverAlert(const char* message);
    // The open under way (a plain function as handler finds it here): set before its thread
    // starts, which keeps the state alive for as long as the core may call the handler.
    static State* opening;

    Core core_;
    std::shared_ptr<State> state_;
    std::thread thread_;
};
