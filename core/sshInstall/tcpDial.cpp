/*
 * Turns a host and port into a connected, blocking TCP socket, or into the reason there is none.
 * DialTcp has Resolve produce an address list, then gives the addresses in list order to
 * ConnectOne until one connects or the caller cancels. One absolute deadline covers the lookup and
 * all attempts together, so time spent on one address is gone for the next. Both waits are cut
 * into short slices so that `cancelled` is asked between them.
 */
#include "sshInstall/tcpDial.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace sshInstall {
namespace {

using Clock = std::chrono::steady_clock;
// The longest single wait, and so the longest gap between two calls of `cancelled` while waiting.
constexpr auto kSlice = std::chrono::milliseconds(100);

// One name lookup, shared by the caller and the thread that runs it: a lookup
// cannot be interrupted, so a cancelled caller leaves it behind and the last
// owner frees the answer.
struct Lookup {
    std::mutex mu;  // leaf lock
    std::condition_variable finished;
    bool done = false;         // guarded by mu
    int rc = 0;                // guarded by mu
    addrinfo* list = nullptr;  // guarded by mu; owned here

    // Runs when the last shared_ptr goes, which may be on the lookup thread after the caller has
    // given up.
    ~Lookup() {
        if (list) ::freeaddrinfo(list);
    }
};

// Naming one socket type keeps getaddrinfo from listing the same address once per type.
addrinfo Hints(int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    return hints;
}

enum class Waited { kDone, kCancelled, kTimedOut };

// Waits for the lookup in slices, asking `cancelled` between them.
Waited WaitForLookup(Lookup& lookup, Clock::time_point deadline,
                     const std::function<bool()>& cancelled) {
    std::unique_lock lock(lookup.mu);
    // `done` is tested before cancel and deadline, so an answer that is already there wins. The
    // loop also absorbs spurious wake-ups.
    while (!lookup.done) {
        if (cancelled()) return Waited::kCancelled;
        const auto now = Clock::now();
        if (now >= deadline) return Waited::kTimedOut;
        // Waiting releases mu, which lets the lookup thread store its answer. With 30 ms left the
        // wait is 30 ms, not 100.
        lookup.finished.wait_for(lock, std::min<Clock::duration>(kSlice, deadline - now));
    }
    return Waited::kDone;
}

// `lookup` is null exactly when `why` holds a failure.
struct Resolved {
    std::shared_ptr<Lookup> lookup;  // holds the address list when it succeeded
    Dialed::Failure why = Dialed::kNone;
};

Resolved Resolve(const std::string& host, const std::string& port, Clock::time_point deadline,
                 const std::function<bool()>& cancelled) {
    auto lookup = std::make_shared<Lookup>();
    // A literal address needs no lookup and no thread.
    addrinfo numeric = Hints(AI_NUMERICHOST | AI_NUMERICSERV);
    // Written without the lock because no other thread knows this Lookup yet.
    if (::getaddrinfo(host.c_str(), port.c_str(), &numeric, &lookup->list) == 0) {
        lookup->done = true;
        return {lookup, Dialed::kNone};
    }
    // The failed call gives no list to rely on, and the destructor frees whatever is not null.
    lookup->list = nullptr;
    try {
        // Captures copies, since the detached thread can outlive this call and its arguments.
        std::thread([lookup, host, port] {
            addrinfo hints = Hints(AI_NUMERICSERV | AI_ADDRCONFIG);
            addrinfo* list = nullptr;
            // Runs without mu; holding it here would keep the waiting caller from checking its
            // deadline.
            const int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &list);
            std::lock_guard lock(lookup->mu);
            lookup->rc = rc;
            lookup->list = rc == 0 ? list : nullptr;
            lookup->done = true;
            lookup->finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return {nullptr, Dialed::kNameNotFound};
    }
    switch (WaitForLookup(*lookup, deadline, cancelled)) {
        case Waited::kCancelled:
            return {nullptr, Dialed::kCancelled};
        case Waited::kTimedOut:
            return {nullptr, Dialed::kNoAnswer};
        case Waited::kDone:
            break;
    }
    // The wait gave the lock back on return. Once `done` is set the thread writes nothing more, so
    // DialTcp can later walk the list unlocked.
    std::lock_guard lock(lookup->mu);
    if (lookup->rc != 0 || lookup->list == nullptr) return {nullptr, Dialed::kNameNotFound};
    return {lookup, Dialed::kNone};
}

// Connects one socket to one address; on success the socket is blocking again.
Dialed ConnectOne(const addrinfo& address, Clock::time_point deadline,
                  const std::function<bool()>& cancelled) {
    Dialed out;
    // Non-blocking, so connect returns at once and the waiting happens in poll, where it can be
    // cut short.
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            address.ai_protocol);
    if (fd < 0) return {-1, Dialed::kUnreachable, std::strerror(errno)};
    // Closes the socket on every failure after its creation. Callers build the error text as an
    // argument, before close can change errno.
    auto fail = [fd](Dialed::Failure why, std::string detail = {}) {
        ::close(fd);
        return Dialed{-1, why, std::move(detail)};
    };
    if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0 && errno != EINPROGRESS) {
        const int err = errno;
        return fail(err == ECONNREFUSED ? Dialed::kRefused : Dialed::kUnreachable,
                    std::strerror(err));
    }
    while (true) {
        if (cancelled()) return fail(Dialed::kCancelled);
        const auto now = Clock::now();
        if (now >= deadline) return fail(Dialed::kNoAnswer);
        const auto slice = std::min<Clock::duration>(kSlice, deadline - now);
        pollfd p{fd, POLLOUT, 0};
        // Rounded up: 0.4 ms left becomes 1 ms, where 0 would make poll return at once and the
        // loop spin.
        const int ready =
            ::poll(&p, 1, int(std::chrono::ceil<std::chrono::milliseconds>(slice).count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return fail(Dialed::kUnreachable, std::strerror(errno));
        if (ready == 0) continue;
        int err = 0;
        socklen_t len = sizeof err;
        // A failed connect also wakes poll, so only SO_ERROR tells whether the socket is
        // connected.
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
        if (err == 0) break;
        if (err == ECONNREFUSED) return fail(Dialed::kRefused);
        if (err == ETIMEDOUT) return fail(Dialed::kNoAnswer);
        return fail(Dialed::kUnreachable, std::strerror(err));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    out.Fd = fd;
    return out;
}

}  // namespace

Dialed DialTcp(const std::string& rawHost, int port, Clock::time_point deadline,
               const std::function<bool()>& cancelled) {
    std::string host = rawHost;
    // "[::1]" becomes "::1", the form getaddrinfo reads; "[]" is too short and stays as it is.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    Resolved resolved = Resolve(host, std::to_string(port), deadline, cancelled);
    if (!resolved.lookup) return {-1, resolved.why, {}};
    // A refusal from one address says more than a time-out from another.
    Dialed worst{-1, Dialed::kNoAnswer, {}};
    for (const addrinfo* a = resolved.lookup->list; a != nullptr; a = a->ai_next) {
        Dialed attempt = ConnectOne(*a, deadline, cancelled);
        if (attempt.Fd >= 0 || attempt.Why == Dialed::kCancelled) return attempt;
        // A refusal always replaces the kept failure, and anything replaces a time-out. Time-out,
        // unreachable, refused ends as refused; unreachable followed by a time-out stays
        // unreachable.
        if (attempt.Why == Dialed::kRefused || worst.Why == Dialed::kNoAnswer) worst = attempt;
    }
    return worst;
}

}  // namespace sshInstall
