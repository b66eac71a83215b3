// One install as two threads see it: the one that runs it reports its stage
// and output lines and hands in its socket; any other thread takes the output
// (Poll) or cancels. Everything here is guarded by the session's own lock,
// a leaf lock held only for a few copies, never across a call to the server
// or into the window layer.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "sshInstall/sshInstall.h"

namespace sshInstall {

class Session {
  public:
    // Output waiting for Poll beyond this is dropped, oldest lines first.
    static constexpr size_t kMaxPendingOutput = 1024 * 1024;

    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Runner side.
    // False when the session was cancelled, or already ran.
    bool Start();
    // Marks the end of the run; true when the session was cancelled by its
    // owner meanwhile, who will not poll for the end.
    bool End();
    void SetStage(Stage stage);
    void AddLines(const std::vector<std::string>& lines);
    bool Cancelled() const;
    // While a socket is attached, a cancel shuts it down, which ends any
    // wait of libssh on it at once. While the runner reads the installer's
    // output it watches the cancel itself (to stop the installer first), so
    // the socket is then left alone.
    bool AttachSocket(int fd);  // false (and nothing attached) when cancelled
    void SetWatchingCancel(bool watching);
    // Before the socket is closed, so a cancel cannot reach a reused number.
    void DetachSocket();

    // Other threads.
    Progress TakeProgress();
    // True when the session is not running and can be forgotten at once.
    bool Cancel();

  private:
    enum class State { kWaiting, kRunning, kEnded };
    void ShutDownSocketLocked();

    mutable std::mutex mu_;  // leaf lock: guards everything below
    State state_ = State::kWaiting;
    bool cancelled_ = false;
    bool abandoned_ = false;  // cancelled while running: nobody polls for the end
    Stage stage_ = Stage::Connecting;
    std::string pending_;  // lines for the next Poll, each ended by "\n"
    size_t droppedLines_ = 0;
    int fd_ = -1;  // the attached socket, not owned
    bool watchingCancel_ = false;
};

}  // namespace sshInstall
