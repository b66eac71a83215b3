// Fontconfig reads its configuration and font caches (about 10 ms) the first time a window
// lays out text. Started on a second thread before the application object is made, that
// reading overlaps the window system's set-up instead of delaying the first frame.
#pragma once

#include <thread>

class VmFontConfigWarmUp {
  public:
    VmFontConfigWarmUp();
    // Waits for the reading to end: it is never cut off halfway.
    ~VmFontConfigWarmUp();
    VmFontConfigWarmUp(const VmFontConfigWarmUp&) = delete;
    VmFontConfigWarmUp& operator=(const VmFontConfigWarmUp&) = delete;

  private:
    std::thread thread_;
};
