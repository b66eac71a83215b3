// How long the core waits for the outside parties it calls: a node's watchdog,
// the port test of the paste step, the website's update check and the user's
// server during an install over SSH. Every call that waits takes its bound
// from here.
//
// Tests and benchmarks shorten every bound with the environment variable
// VELMORA_TEST_CALL_TIMEOUT_MS: a whole number of milliseconds, 1 or more,
// read once per process (before the first bound is taken). A bound already
// shorter stays as it is. Being an environment variable, it reaches the
// exported table and the velmora client that tests run as child processes,
// and the window tests. Nothing sets it in normal use; when it is in effect
// the core says so once in the log.
#pragma once

#include <chrono>

namespace callTimeouts {

// The bounds when the variable is not set.
inline constexpr std::chrono::milliseconds kWatchdogCall = std::chrono::seconds(30);
inline constexpr std::chrono::milliseconds kPortTest = std::chrono::seconds(10);
inline constexpr std::chrono::milliseconds kUpdateCheck = std::chrono::seconds(60);
inline constexpr std::chrono::milliseconds kSshConnect = std::chrono::seconds(30);
inline constexpr std::chrono::milliseconds kSshInstall = std::chrono::minutes(10);

inline constexpr char kTestTimeoutVariable[] = "VELMORA_TEST_CALL_TIMEOUT_MS";

// Dial and whole-call deadline of one watchdog call.
std::chrono::milliseconds WatchdogCall();
// Whether a node's port opens, after a watchdog call failed on the network.
std::chrono::milliseconds PortTest();
// The whole HTTPS request of the update check.
std::chrono::milliseconds UpdateCheck();
// Each step of an SSH connection that waits for the server: the TCP connect,
// the handshake, the login, opening the channel, the exit status.
std::chrono::milliseconds SshConnect();
// A whole install over SSH, from the connect to the installer's end. The
// install's own time limit replaces the default when it is given (above 0).
std::chrono::milliseconds SshInstall(std::chrono::milliseconds timeLimit = {});

}  // namespace callTimeouts
