// Sockets of the simulator: the bound TCP and UDP sockets, and a TCP
// connection as a byte stream that gives up at its deadline or when the
// simulator stops, so no peer can hold a serving thread.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "zumCryptoEncryptV3/zumCryptoEncryptV3.h"
#include "zumErr/zumErr.h"
#include "zumFile/uniqueFd.h"

namespace watchdogSim::detail {

using Clock = std::chrono::steady_clock;

using zumFile::UniqueFd;

// A pipe that becomes readable once the simulator stops; every wait watches it.
class StopSignal {
  public:
    StopSignal();  // throws zumErr::Error when no pipe can be made
    void Raise();
    bool Raised() const;
    int Fd() const { return readFd_.Get(); }
    // Sleeps for d; true when stopped meanwhile.
    bool WaitFor(std::chrono::milliseconds d) const;

  private:
    std::atomic<bool> raised_{false};  // lets Raised() skip a system call
    UniqueFd readFd_;
    UniqueFd writeFd_;
};

struct BoundSockets {
    UniqueFd tcp;  // listening
    UniqueFd udp;
    uint16_t port = 0;
};
// A blocking TCP listener (serving threads wait in accept()) and a
// non-blocking UDP socket on one literal address and port; port 0 finds a
// number free for both.
zumErr::Err BindTcpAndUdp(const std::string& address, uint16_t port, BoundSockets& out);

// Readable within the wait, the stop, or neither (time-out or error).
enum class Ready { Yes, Stopped, No };
Ready WaitReadable(int fd, const StopSignal& stop, int timeoutMs);

class DeadlineConn final : public zumCryptoEncryptV3::Conn {
  public:
    // beforeWait, when given, runs each time the connection is about to wait.
    DeadlineConn(UniqueFd fd, const StopSignal& stop, Clock::time_point deadline,
                 std::function<void()> beforeWait = {});
    zumCryptoEncryptV3::IoResult Read(std::span<char> buf) override;
    zumCryptoEncryptV3::IoResult Write(std::string_view data) override;
    // Sends FIN both ways; the descriptor is released with the object.
    zumErr::Err Close() override;
    void SetDeadline(Clock::time_point deadline) { deadline_ = deadline; }
    // Blocks until the peer closes, until passes or the simulator stops.
    void WaitPeerClose(Clock::time_point until);
    // Whether a read or write had to wait for the peer so far.
    bool Waited() const { return waited_; }

  private:
    zumErr::Err wait(short events);

    UniqueFd fd_;
    const StopSignal& stop_;
    const std::function<void()> beforeWait_;
    // Used by the one serving thread only.
    Clock::time_point deadline_;
    bool waited_ = false;
    // Short reads (stream header, length prefix) come from one recv() into here.
    std::array<char, 1024> ahead_;
    size_t aheadPos_ = 0;
    size_t aheadEnd_ = 0;
};

}  // namespace watchdogSim::detail
