// A real OpenSSH server for the tests of the install over SSH: /usr/sbin/sshd
// run as the test's own child on 127.0.0.1 and a free port, with a temporary
// host key, an authorized user key, and a stand-in curl first in the session's
// PATH that hands out a stand-in installer written by the test.
//
// sshd runs in a mount namespace of its own, so the machine is left as it is:
// there /run is a fresh folder (sshd needs /run/sshd), /tmp is the test's
// folder "server-tmp" (the install command writes /tmp/vmVpnServer), the test's
// folder is /run/velmora-test, and /etc/shadow gives root a random password
// known only to the test. The login user is root, so this needs root; the
// tests skip (with SkipReason) only when sshd or root is missing or no private
// mount namespace can be made (a container that denies it, a chroot).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class SshdTestServer {
  public:
    // Why sshd cannot be run here, or empty.
    static std::string SkipReason();

    // `folder` is the test's own (an empty temporary folder); keys, the
    // configuration and sshd's log live there.
    explicit SshdTestServer(std::string folder);
    ~SshdTestServer();
    SshdTestServer(const SshdTestServer&) = delete;
    SshdTestServer& operator=(const SshdTestServer&) = delete;

    // Starts sshd and waits (bounded) until it greets; the error text, or empty.
    // The port stays the same across restarts.
    std::string Start();
    void Stop();
    // A new host key for the next Start.
    void ReplaceHostKey();

    int Port() const { return port_; }
    std::string HostKeyType() const { return "ssh-ed25519"; }
    std::string HostKeyFingerprint() const { return hostKeyFingerprint_; }
    std::string User() const { return "root"; }
    std::string Password() const { return password_; }
    // A private key file the server accepts, without a passphrase.
    std::string KeyFile() const { return folder_ + "/user-key"; }
    // The same key behind a passphrase.
    std::string ProtectedKeyFile() const { return folder_ + "/user-key-protected"; }
    std::string Passphrase() const { return passphrase_; }
    // A valid key file the server does not accept.
    std::string StrangerKeyFile() const { return folder_ + "/stranger-key"; }

    // The program the stand-in curl hands out as the installer ("#!/bin/bash"
    // is put first). In it, $SERVER is the test's folder as the server sees it.
    void SetInstaller(const std::string& bashBody);
    // The arguments the stand-in curl got, one per line; empty when it did not run.
    std::string CurlArguments() const;
    // A file the installer wrote under $SERVER, read from the test's side.
    std::string FolderPath(const std::string& name) const { return folder_ + "/" + name; }
    // sshd's log so far.
    std::string Log() const;

    // An installer that starts the watchdog simulator on one of `addresses`
    // (each a free loopback address, tried in turn) and prints its server key
    // after some lines of progress; the simulator's pid goes to $SERVER/sim.pid
    // and the tests end it with StopSimulator. The program is copied into the
    // test's folder first: the session's /tmp is not the machine's, and a build
    // tree may live there.
    std::string SimulatorInstaller(const std::string& simulatorProgram) const;
    void StopSimulator();

  private:
    std::string WriteConfig() const;
    std::string StartOnce();

    std::string folder_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::string password_;
    std::string passphrase_;
    std::string hostKeyFingerprint_;
};

// Nine random loopback addresses for a simulator, from 127.3.0.0 up.
std::vector<std::string> RandomLoopbackAddresses();
