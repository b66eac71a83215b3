// Talking to the person at the terminal: a spinner while a network call runs,
// and the confirmation of destructive requests.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace velmoraCli {

// Shows "<label> |" turning on standard output while it lives, only when
// standard output is a terminal; the line is cleared when it ends.
class Spinner {
  public:
    explicit Spinner(std::string label);
    ~Spinner();
    Spinner(const Spinner&) = delete;
    Spinner& operator=(const Spinner&) = delete;

  private:
    void Turn();

    std::string label_;
    std::mutex mu_;
    std::condition_variable stopped_;
    bool stop_ = false;  // guarded by mu_
    std::thread thread_;
};

// Asks the question and reads one line from standard input: yes only for
// "y" or "yes" (any case). No input at all counts as no.
bool Confirm(const std::string& question);

}  // namespace velmoraCli
