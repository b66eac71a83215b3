/*
 * Passes one install's state between the thread that runs it and the threads that watch or cancel
 * it. The state goes from waiting to running to ended and never back, and each public method takes
 * the lock for its whole body. A cancel reaches the runner as a flag and, where allowed, as a
 * shut-down socket.
 */
#include "sshInstall/installSession.h"

#include <sys/socket.h>

namespace sshInstall {

bool Session::Start() {
    std::lock_guard lock(mu_);
    if (cancelled_ || state_ != State::kWaiting) return false;
    state_ = State::kRunning;
    return true;
}

bool Session::End() {
    std::lock_guard lock(mu_);
    state_ = State::kEnded;
    stage_ = Stage::Done;
    return abandoned_;
}

void Session::SetStage(Stage stage) {
    std::lock_guard lock(mu_);
    stage_ = stage;
}

void Session::AddLines(const std::vector<std::string>& lines) {
    std::lock_guard lock(mu_);
    for (const std::string& line : lines) {
        pending_ += line;
        pending_ += '\n';
    }
    // Nobody has polled for a long while: keep the newest output.
    while (pending_.size() > kMaxPendingOutput) {
        // Every entry ends in a newline, so one is found and whole lines go.
        const size_t firstEnd = pending_.find('\n');
        pending_.erase(0, firstEnd + 1);
        ++droppedLines_;
    }
}

bool Session::Cancelled() const {
    std::lock_guard lock(mu_);
    return cancelled_;
}

bool Session::AttachSocket(int fd) {
    std::lock_guard lock(mu_);
    if (cancelled_) return false;
    fd_ = fd;
    return true;
}

void Session::SetWatchingCancel(bool watching) {
    std::lock_guard lock(mu_);
    watchingCancel_ = watching;
    // A cancel that came during the watch left the socket open, so it is shut down now, or the
    // runner's next wait would not end.
    if (!watching && cancelled_) ShutDownSocketLocked();
}

void Session::DetachSocket() {
    std::lock_guard lock(mu_);
    fd_ = -1;
}

Progress Session::TakeProgress() {
    std::lock_guard lock(mu_);
    Progress progress;
    progress.CurrentStage = stage_;
    if (droppedLines_ > 0) {
        progress.Output = "[" + std::to_string(droppedLines_) + " earlier lines not shown]\n";
        droppedLines_ = 0;
    }
    progress.Output += pending_;
    pending_.clear();
    progress.Finished = state_ == State::kEnded;
    return progress;
}

bool Session::Cancel() {
    std::lock_guard lock(mu_);
    cancelled_ = true;
    // Only a cancel that meets a running install sets abandoned_, which makes End tell the runner
    // to forget the session.
    if (state_ != State::kRunning) return true;
    abandoned_ = true;
    if (!watchingCancel_) ShutDownSocketLocked();
    return false;
}

void Session::ShutDownSocketLocked() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

}  // namespace sshInstall
