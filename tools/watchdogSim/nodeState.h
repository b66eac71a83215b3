// The node the simulator pretends to manage: its connection key, its public
// flag, and whether it was told to uninstall; and the six APIs that read and
// change them.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace watchdogSim::detail {

constexpr uint8_t kStatusError = 1;
constexpr uint8_t kStatusOk = 2;

struct Answer {
    uint8_t status = kStatusOk;
    std::string body;
};

class NodeState {
  public:
    NodeState();

    Answer Serve(std::string_view apiName, std::string_view body);

    void SetConnectKey(std::string key);
    std::string ConnectKey() const;
    void SetPublic(bool isPublic);
    bool IsPublic() const;
    bool UninstallRequested() const;

  private:
    Answer keyAnswerLocked() const;

    mutable std::mutex mu_;  // guards connectKey_, isPublic_, uninstalled_
    std::string connectKey_;
    bool isPublic_ = false;
    bool uninstalled_ = false;
};

}  // namespace watchdogSim::detail
