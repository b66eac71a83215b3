/*
 * Runs a real sshd in a forked child with a mount namespace of its own and prepares the files it
 * uses. The constructor writes keys, authorized_keys, a shadow file, a curl script and a default
 * installer into the test's folder. Start checks the preconditions, picks a port and lets
 * StartOnce write the configuration, fork, mount and wait for the SSH greeting. In the child the
 * folder is bound to a fixed path, so the configuration and the scripts name that path while the
 * test reads the same files through folder_. The destructor stops sshd first and then the
 * simulator, which outlives its session.
 */
#include "support/SshdTestServer.h"

#include <arpa/inet.h>
#include <crypt.h>
#include <fcntl.h>
#include <libssh/libssh.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace {

constexpr const char* kSshd = "/usr/sbin/sshd";
// Where the test's folder appears inside sshd's mount namespace.
constexpr const char* kServerFolder = "/run/velmora-test";

using Clock = std::chrono::steady_clock;

// Also the exit codes of the probe child in SkipReason, so that each cause gets its own text; 0 is
// left for success.
constexpr int kNoNamespace = 1;
constexpr int kRootNotPrivate = 2;

// Moves the calling process into a mount namespace of its own whose mounts stay out of the
// machine's: 0, or why not. A container may deny new namespaces even to root; in a chroot the
// root folder is no mount point, so it cannot be made private. System calls only (it runs in
// forked children).
int EnterPrivateMountNamespace() {
    if (::unshare(CLONE_NEWNS) != 0) return kNoNamespace;
    // A new namespace starts with copies of the machine's mounts, which may still pass mount
    // events back. Making the whole tree private keeps the later mounts over /run, /tmp and
    // /etc/shadow inside.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : kRootNotPrivate;
}

// A file that cannot be opened gives an empty string; the callers take that as no arguments, no
// log, no pid or no such process.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const std::string& path, const std::string& text, mode_t mode) {
    // The temporary stream is closed at the end of this statement, so the text is written out
    // before the mode is set. Unlike a mode given at creation, chmod is not cut down by the umask.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    ::chmod(path.c_str(), mode);
}

std::string RandomText(size_t length) {
    // Letters and digits only, so a text can stand as the salt between the $ signs of a crypt
    // setting. sizeof counts the closing NUL, hence the - 1 below.
    static const char kLetters[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device random;
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text += kLetters[random() % (sizeof kLetters - 1)];
    return text;
}

// A new ed25519 key: the private key file (behind the passphrase when one is
// given), and "ssh-ed25519 <base64>" and the SHA-256 fingerprint of its public half.
struct MadeKey {
    std::string publicLine;
    std::string fingerprint;
};

// The file at path is written without a passphrase in either case; the passphrase applies only to
// the second file, written when protectedCopy is given. When no key can be generated, both strings
// of the result stay empty.
MadeKey MakeKey(const std::string& path, const char* passphrase = nullptr,
                std::string* protectedCopy = nullptr) {
    MadeKey made;
    ssh_key key = nullptr;
    if (ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &key) != SSH_OK) return made;
    ssh_pki_export_privkey_file(key, nullptr, nullptr, nullptr, path.c_str());
    ::chmod(path.c_str(), 0600);
    if (protectedCopy) {
        ssh_pki_export_privkey_file(key, passphrase, nullptr, nullptr, protectedCopy->c_str());
        ::chmod(protectedCopy->c_str(), 0600);
    }
    char* base64 = nullptr;
    if (ssh_pki_export_pubkey_base64(key, &base64) == SSH_OK) {
        made.publicLine = std::string(ssh_key_type_to_char(ssh_key_type(key))) + " " + base64;
        ssh_string_free_char(base64);
    }
    unsigned char* hash = nullptr;
    size_t length = 0;
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) == SSH_OK) {
        // The base64 text, the hash and this text are allocated by libssh, and each is given back
        // through libssh's own function for it.
        char* text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
        made.fingerprint = text;
        ssh_string_free_char(text);
        ssh_clean_pubkey_hash(&hash);
    }
    ssh_key_free(key);
    return made;
}

// Binds to port 0 so that the kernel picks a free one, then gives it up for sshd to bind; 0 comes
// back on failure. Nothing holds the number in between, which is why Start makes several attempts.
int FreeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// Whether sshd greets on the port with its "SSH-2.0-" line.
bool Greets(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    bool greeted = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        pollfd p{fd, POLLIN, 0};
        char banner[8] = {};
        // poll bounds the wait for the first bytes to 2 seconds, and MSG_WAITALL gathers all 8
        // even when they come in pieces. A refused connection just gives false, so StartOnce can
        // ask again while sshd is still starting.
        greeted = ::poll(&p, 1, 2000) == 1 && ::recv(fd, banner, sizeof banner, MSG_WAITALL) == 8 &&
                  std::string(banner, 8) == "SSH-2.0-";
    }
    ::close(fd);
    return greeted;
}

// Waits (bounded) for the child to end, killing it when it does not.
void EndChild(pid_t pid) {
    ::kill(pid, SIGTERM);
    const auto until = Clock::now() + std::chrono::seconds(5);
    // waitpid gives 0 only while the child still runs, so a reaped child or an error ends the
    // loop. After SIGKILL the wait has no time limit, because the child cannot ignore that signal.
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        if (Clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Gone, or a zombie nobody reaps (its parent, the installer, has ended).
bool ProcessGone(pid_t pid) {
    // Signal 0 sends nothing and only asks whether the process can be signalled.
    if (::kill(pid, 0) != 0) return true;
    const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
    // The command name stands in parentheses and may hold a ) itself, so the last one counts. In
    // "42 (a) b) Z 1" it is at 8, and the state Z is at 10.
    const size_t close = stat.rfind(')');
    return close == std::string::npos || stat.substr(close + 2, 1) == "Z";
}

}  // namespace

std::string SshdTestServer::SkipReason() {
    if (::access(kSshd, X_OK) != 0)
        return std::string(kSshd) + " is missing (Debian package openssh-server)";
    if (::geteuid() != 0)
        return "sshd is run as root in a mount namespace of its own, so these tests need root";
    // The same first step as sshd's own start, tried in a child that ends at once.
    pid_t probe = ::fork();
    // The namespace goes away with the child, so the test process keeps its own mounts. _exit
    // skips the exit handlers and the output buffers copied from the parent.
    if (probe == 0) ::_exit(EnterPrivateMountNamespace());
    int status = 0;
    ::waitpid(probe, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kRootNotPrivate)
        return "the root folder is no mount point here (a chroot), so sshd's mounts could not be "
               "kept from the machine";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "no mount namespace can be made here (unshare(CLONE_NEWNS) is denied)";
    return "";
}

SshdTestServer::SshdTestServer(std::string folder)
    : folder_(std::move(folder)), password_(RandomText(20)), passphrase_(RandomText(16)) {
    // This folder becomes /tmp for sshd and its sessions, hence mode 01777 below: writable for
    // everyone, with the sticky bit.
    std::filesystem::create_directories(folder_ + "/server-tmp");
    std::filesystem::create_directories(folder_ + "/bin");
    ::chmod(folder_.c_str(), 0755);
    ::chmod((folder_ + "/server-tmp").c_str(), 01777);
    ReplaceHostKey();
    std::string protectedCopy = ProtectedKeyFile();
    WriteAll(folder_ + "/authorized_keys",
             MakeKey(KeyFile(), passphrase_.c_str(), &protectedCopy).publicLine + "\n", 0600);
    MakeKey(StrangerKeyFile());

    // root's password exists only in the shadow file sshd sees.
    crypt_data data{};
    // $6$ selects SHA-512 crypt, and the 16 random characters are the salt.
    const std::string setting = "$6$" + RandomText(16) + "$";
    const char* hash = crypt_r(password_.c_str(), setting.c_str(), &data);
    // If crypt_r returned null, ! takes the place of the hash, and no password matches it.
    WriteAll(folder_ + "/shadow",
             "root:" + std::string(hash ? hash : "!") + ":19000:0:99999:7:::\n", 0600);

    // Writes its arguments one per line for CurlArguments, then prints the installer file. A
    // session finds it before the real curl because WriteConfig puts the folder's bin first in
    // PATH. It runs inside the namespace, so its paths start with kServerFolder.
    WriteAll(folder_ + "/bin/curl",
             "#!/bin/sh\n"
             "# Stand-in for curl on the test server: hands out the stand-in installer.\n"
             "printf '%s\\n' \"$@\" > " +
                 std::string(kServerFolder) + "/curl-arguments\ncat " + kServerFolder +
                 "/installer\n",
             0755);
    // Until a test sets an installer of its own, this one ends with status 99, so a forgotten one
    // shows up as a failure.
    SetInstaller("echo 'no installer set'\nexit 99\n");
}

SshdTestServer::~SshdTestServer() {
    Stop();
    StopSimulator();
}

void SshdTestServer::ReplaceHostKey() {
    // The constructor comes through here too, when there is no key yet; remove accepts a missing
    // file.
    std::filesystem::remove(folder_ + "/host-key");
    hostKeyFingerprint_ = MakeKey(folder_ + "/host-key").fingerprint;
}

// Written anew at each start, because port_ can change between attempts. The paths in the text are
// those sshd sees in its namespace, while the returned path is the one on the test's side.
std::string SshdTestServer::WriteConfig() const {
    const std::string s = kServerFolder;
    WriteAll(folder_ + "/sshd_config",
             "ListenAddress 127.0.0.1:" + std::to_string(port_) +
                 "\n"
                 "HostKey " +
                 s + "/host-key\nAuthorizedKeysFile " + s +
                 "/authorized_keys\n"
                 "PubkeyAuthentication yes\n"
                 "PasswordAuthentication yes\n"
                 "KbdInteractiveAuthentication no\n"
                 "UsePAM no\n"
                 "PermitRootLogin yes\n"
                 "AllowUsers root\n"
                 "StrictModes no\n"
                 "PidFile none\n"
                 "MaxAuthTries 3\n"
                 "LogLevel VERBOSE\n"
                 // A home of the test's own, so no ~/.bashrc of this machine's root
                 // runs in the session.
                 "SetEnv HOME=" +
                 s + " PATH=" + s + "/bin:/usr/sbin:/usr/bin:/sbin:/bin\n",
             0644);
    return folder_ + "/sshd_config";
}

// Makes one attempt. Whenever it returns an error, pid_ is -1 again, so Start can call it once
// more and Stop finds nothing to end.
std::string SshdTestServer::StartOnce() {
    WriteConfig();
    const std::string log = folder_ + "/sshd.log";
    // These strings are built before the fork so that the child need not allocate: if another
    // thread held the allocator's lock at that moment, it would stay locked in the child.
    const std::string runFolder = std::string(kServerFolder);
    const std::string config = runFolder + "/sshd_config";
    const std::string serverTmp = runFolder + "/server-tmp";
    const std::string shadow = runFolder + "/shadow";
    // -D keeps sshd in the foreground, so pid_ stays its process number; -e sends its log to
    // stderr, which the child ties to sshd.log.
    const char* argv[] = {kSshd, "-D", "-e", "-f", config.c_str(), nullptr};
    // O_APPEND keeps the log of earlier starts. O_CLOEXEC closes this descriptor at execv, while
    // the copies on 1 and 2 stay open.
    const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    pid_ = ::fork();
    if (pid_ == 0) {
        // Only system calls from here: the parent may have other threads.
        ::dup2(logFd, 1);
        ::dup2(logFd, 2);
        // The order matters. The fresh /run comes first, as the folders are made in it. The test's
        // folder is bound next, because server-tmp and shadow are reached through it, and before
        // /tmp is covered, in case folder_ lies there. The first failure ends the chain, so sshd
        // does not run with only some of the mounts.
        const bool ready =
            EnterPrivateMountNamespace() == 0 &&
            ::mount("tmpfs", "/run", "tmpfs", 0, "mode=0755") == 0 &&
            ::mkdir("/run/sshd", 0755) == 0 && ::mkdir(kServerFolder, 0755) == 0 &&
            ::mount(folder_.c_str(), kServerFolder, nullptr, MS_BIND, nullptr) == 0 &&
            ::mount(serverTmp.c_str(), "/tmp", nullptr, MS_BIND, nullptr) == 0 &&
            ::mount(shadow.c_str(), "/etc/shadow", nullptr, MS_BIND, nullptr) == 0;
        if (!ready) {
            const char text[] = "the test could not set up sshd's mount namespace\n";
            (void)!::write(2, text, sizeof text - 1);
            ::_exit(126);
        }
        ::execv(kSshd, const_cast<char* const*>(argv));
        ::_exit(127);
    }
    ::close(logFd);
    if (pid_ < 0) return "fork failed";
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            // The child has been reaped here, so its number may be given to another process; -1
            // keeps Stop from signalling that one.
            pid_ = -1;
            return "sshd ended at once; its log:\n" + Log();
        }
        if (Greets(port_)) return "";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Stop();
    return "sshd did not greet within 10 s; its log:\n" + Log();
}

std::string SshdTestServer::Start() {
    if (std::string reason = SkipReason(); !reason.empty()) return reason;
    // Once port_ is set, a start keeps it and gets a single attempt; only a first start draws new
    // ports.
    if (port_ != 0) return StartOnce();
    // Another program may take the free port before sshd does.
    std::string error;
    // StartOnce does not tell a taken port from other causes, so each failure leads to a new port,
    // and the fifth error is the one returned.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = FreeLoopbackPort();
        error = StartOnce();
        if (error.empty()) return "";
    }
    return error;
}

void SshdTestServer::Stop() {
    // The check also protects other processes: kill with -1 would signal every process that root
    // may reach.
    if (pid_ > 0) EndChild(pid_);
    pid_ = -1;
}

void SshdTestServer::SetInstaller(const std::string& bashBody) {
    // The curl script reads this file each time it runs, so a test can change the installer while
    // sshd is up.
    WriteAll(folder_ + "/installer",
             "#!/bin/bash\nSERVER=" + std::string(kServerFolder) + "\n" + bashBody, 0755);
}

std::string SshdTestServer::CurlArguments() const {
    return ReadAll(folder_ + "/curl-arguments");
}

std::string SshdTestServer::Log() const {
    return ReadAll(folder_ + "/sshd.log");
}

std::string SshdTestServer::SimulatorInstaller(const std::string& simulatorProgram) const {
    const std::string name = std::filesystem::path(simulatorProgram).filename().string();
    std::filesystem::copy_file(simulatorProgram, folder_ + "/" + name,
                               std::filesystem::copy_options::overwrite_existing);
    std::string addresses;
    for (const std::string& address : RandomLoopbackAddresses())
        addresses += address + " ";
    // For each address the script starts the program and looks for output up to 50 times, 0.1 s
    // apart, so about 5 seconds. Output in sim.out counts as started; a process that has ended
    // moves it on to the next address. nohup turns into the program it starts, so $! is the
    // simulator's own pid. sim.pid is written only on success, and both the check after the loop
    // and StopSimulator go by it.
    return "echo 'Downloading the server software...'\n"
           "for address in " +
           addresses +
           "; do\n"
           // nohup: the terminal's hang-up when the session ends must not end it.
           "  nohup \"$SERVER/" +
           name +
           "\" --address $address > $SERVER/sim.out 2> $SERVER/sim.err < /dev/null &\n"
           "  pid=$!\n"
           "  for i in $(seq 50); do\n"
           "    [ -s $SERVER/sim.out ] && break\n"
           "    kill -0 $pid 2> /dev/null || break\n"
           "    sleep 0.1\n"
           "  done\n"
           "  if [ -s $SERVER/sim.out ]; then echo $pid > $SERVER/sim.pid; break; fi\n"
           "done\n"
           "[ -s $SERVER/sim.pid ] || { echo 'the watchdog did not start' >&2; exit 1; }\n"
           "echo 'Starting the watchdog...'\n"
           "echo 'installation \xE2\x88\x9A'\n"
           "cat $SERVER/sim.out\n";
}

void SshdTestServer::StopSimulator() {
    const std::string pidText = ReadAll(folder_ + "/sim.pid");
    const pid_t pid = pid_t(std::atoi(pidText.c_str()));
    // A missing or empty sim.pid reads as 0. Neither 0 nor a negative number may reach kill, which
    // would take it for a group of processes.
    if (pid <= 0) return;
    // With the file gone, a second call, such as the destructor's, returns early.
    std::filesystem::remove(folder_ + "/sim.pid");
    // Only the simulator the installer started, not a process that took its number later.
    const std::string command = ReadAll("/proc/" + std::to_string(pid) + "/cmdline");
    // SimulatorInstaller keeps the program's file name, so the name must hold this text or the
    // process is left running.
    if (command.find("velmora-watchdog-sim") == std::string::npos) return;
    ::kill(pid, SIGTERM);
    // The simulator is no child of this process, so waitpid cannot wait for it and ProcessGone is
    // asked instead.
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (!ProcessGone(pid) && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!ProcessGone(pid)) ::kill(pid, SIGKILL);
}

std::vector<std::string> RandomLoopbackAddresses() {
    std::random_device random;
    std::vector<std::string> addresses;
    for (int i = 0; i < 9; ++i) {
        addresses.push_back("127." + std::to_string(3 + random() % 250) + "." +
                            std::to_string(random() % 256) + "." +
                            std::to_string(1 + random() % 254));
    }
    return addresses;
}
