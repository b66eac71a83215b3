/*
 * Draws a spinner from a background thread and asks yes-or-no questions. The spinner's destructor
 * sets stop_, wakes the thread and joins it, so the line is cleared before the destructor returns.
 */
#include "terminal.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>

namespace velmoraCli {

Spinner::Spinner(std::string label) : label_(std::move(label)) {
    if (::isatty(STDOUT_FILENO)) thread_ = std::thread([this] { Turn(); });
}

Spinner::~Spinner() {
    // No thread was started when standard output is not a terminal.
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mu_);
        // Set under the lock, so the change cannot fall between Turn's test of stop_ and its
        // sleep.
        stop_ = true;
    }
    stopped_.notify_all();
    thread_.join();
}

void Spinner::Turn() {
    static constexpr char kFrames[] = {'|', '/', '-', '\\'};
    std::unique_lock lock(mu_);
    for (size_t frame = 0; !stop_; ++frame) {
        std::printf("\r%s %c", label_.c_str(), kFrames[frame % 4]);
        std::fflush(stdout);
        // Releases the lock while it sleeps, and ends early once stop_ is set.
        stopped_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stop_; });
    }
    std::printf("\r\033[K");
    std::fflush(stdout);
}

bool Confirm(const std::string& question) {
    std::cout << question << " [y/N] " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) {
        std::cout << "\n";
        return false;
    }
    std::transform(answer.begin(), answer.end(), answer.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return answer == "y" || answer == "yes";
}

}  // namespace velmoraCli
