// One watchdog call over loopback to the simulator against a plain TCP
// connect, write, read and close of the same byte counts to a server that
// only answers.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "benchFigures.h"
#include "watchdog/watchdogRpc.h"
#include "watchdogSimCore.h"
#include "zumFile/uniqueFd.h"

namespace {

namespace pv4 = zumRpcGoClientPv4;

// Times a watchdog call and a bare TCP exchange that moves equally many bytes, so that their ratio
// shows what the protocol adds to the connection itself. Servers starts the simulator, makes one
// call through a counting connection to learn both byte counts, and only then starts the plain
// server with them. Both benchmarks reach that shared object before their timed loops, so neither
// the start nor the measuring call is timed. A start error makes both of them skip.
constexpr std::chrono::seconds kCallTimeout{30};

using zumFile::UniqueFd;

bool WriteAll(int fd, const std::string& data) {
    for (size_t sent = 0; sent < data.size();) {
        // One send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error return, where SIGPIPE would end the program.
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

// Succeeds only with exactly count bytes; a peer that closes early makes recv return 0 and the
// read fail. A count of 0 succeeds without touching the socket.
bool ReadCount(int fd, std::string& buf, size_t count) {
    buf.resize(count);
    for (size_t got = 0; got < count;) {
        ssize_t n = ::recv(fd, buf.data() + got, count - got, 0);
        if (n <= 0) return false;
        got += size_t(n);
    }
    return true;
}

// Port and address are stored in network byte order. Port 0 asks the system for a free port when
// the result is bound.
sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Counts what a call's connection carries, to give the baseline the same sizes.
class CountingConn final : public pv4::NetConn {
  public:
    // Holds references to the caller's counters, so these must outlive the connection.
    CountingConn(std::shared_ptr<pv4::NetConn> inner, size_t& written, size_t& read)
        : inner_(std::move(inner)), written_(written), read_(read) {}
    zumCryptoEncryptV3::IoResult Read(std::span<char> buf) override {
        auto r = inner_->Read(buf);
        // Adds what was really transferred, not the buffer's size, so partial reads sum to the
        // true total.
        read_ += r.n;
        return r;
    }
    zumCryptoEncryptV3::IoResult Write(std::string_view data) override {
        auto r = inner_->Write(data);
        written_ += r.n;
        return r;
    }
    zumErr::Err Close() override { return inner_->Close(); }
    zumErr::Err SetDeadline(pv4::Deadline d) override { return inner_->SetDeadline(d); }

  private:
    std::shared_ptr<pv4::NetConn> inner_;
    size_t& written_;
    size_t& read_;
};

watchdog::Client_vmWatchdogRpc MakeClient(uint16_t port, const std::string& psk,
                                          pv4::DialFunc dialer = {}) {
    pv4::NewClientRequest req;
    req.RemoteAddr = "127.0.0.1:" + std::to_string(port);
    req.PskString = psk;
    req.Timeout = kCallTimeout;
    req.Dialer = std::move(dialer);
    return {pv4::NewClient(std::move(req))};
}

struct CallSizes {
    size_t request = 0;
    size_t answer = 0;
};

// The bytes one GetVpnServerConnectKey call sends and receives on the wire.
CallSizes MeasureCallSizes(uint16_t port, const std::string& psk) {
    CallSizes sizes;
    // Both counters are captured by reference, and a second dial would add to the same totals. A
    // failed dial is handed back unwrapped.
    auto counting = [&](const std::string& network, const std::string& address,
                        pv4::Deadline deadline) {
        pv4::DialResult r = pv4::Dial(network, address, deadline);
        if (r.conn) r.conn = std::make_shared<CountingConn>(r.conn, sizes.request, sizes.answer);
        return r;
    };
    // The client is a temporary that ends with this statement, while sizes is still alive.
    MakeClient(port, psk, counting).GetVpnServerConnectKey();
    return sizes;
}

// Accepts one connection at a time, reads the request's byte count, writes
// the answer's and closes: the least a server can do for such a call.
class PlainAnswerServer {
  public:
    // Starts the thread only once bind, listen and getsockname have all succeeded. Otherwise
    // Port() stays 0, which Servers reads as a failed start.
    PlainAnswerServer(CallSizes sizes)
        : sizes_(sizes), listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
        int one = 1;
        ::setsockopt(listener_.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a = Loopback(0);
        socklen_t len = sizeof a;
        if (::bind(listener_.Get(), reinterpret_cast<sockaddr*>(&a), len) != 0 ||
            ::listen(listener_.Get(), 64) != 0 ||
            ::getsockname(listener_.Get(), reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            return;
        }
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~PlainAnswerServer() {
        // Set before the shutdown, so that the woken loop sees it and ends; the other way round it
        // could go back to accept.
        stopping_ = true;
        // Wakes the blocked accept.
        ::shutdown(listener_.Get(), SHUT_RDWR);
        // No thread exists after a failed start, and destroying one that is still joinable would
        // end the program.
        if (thread_.joinable()) thread_.join();
    }
    uint16_t Port() const { return port_; }

  private:
    void serve() {
        std::string answer(sizes_.answer, 'a');
        std::string request;
        while (!stopping_) {
            UniqueFd conn(::accept(listener_.Get(), nullptr, nullptr));
            // Also the way out at shutdown: the failed accept leads back to the check of
            // stopping_.
            if (conn.Get() < 0) continue;
            // The answer goes out only after the whole request has arrived, as in a real call; the
            // connection ends with this pass of the loop.
            if (ReadCount(conn.Get(), request, sizes_.request)) WriteAll(conn.Get(), answer);
        }
    }

    CallSizes sizes_;
    UniqueFd listener_;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// One simulator and one plain server for the whole program.
struct Servers {
    watchdogSim::WatchdogSimulator sim;
    CallSizes sizes;
    std::unique_ptr<PlainAnswerServer> plain;
    std::string startError;

    Servers() {
        if (zumErr::Err err = sim.Start("127.0.0.1", 0)) {
            startError = err->Text();
            return;
        }
        // Needs the running simulator, and must come before the plain server, which takes its
        // sizes by value.
        sizes = MeasureCallSizes(sim.Port(), sim.PskString());
        plain = std::make_unique<PlainAnswerServer>(sizes);
        if (plain->Port() == 0) startError = "the plain server cannot listen";
    }
};

Servers& GetServers() {
    static Servers servers;
    return servers;
}

void BM_PlainTcpRoundTrip(benchmark::State& state) {
    Servers& s = GetServers();
    if (!s.startError.empty()) return state.SkipWithError(s.startError.c_str());
    std::string request(s.sizes.request, 'r');
    std::string answer;
    sockaddr_in to = Loopback(s.plain->Port());
    for (auto _ : state) {
        // A new socket for each iteration, so that connecting and closing are timed along with the
        // transfer.
        UniqueFd fd(::socket(AF_INET, SOCK_STREAM, 0));
        if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 ||
            !WriteAll(fd.Get(), request) || !ReadCount(fd.Get(), answer, s.sizes.answer)) {
            state.SkipWithError("the plain round trip failed");
            break;
        }
    }
    state.counters["request_bytes"] = double(s.sizes.request);
    state.counters["answer_bytes"] = double(s.sizes.answer);
}

void BM_WatchdogCall(benchmark::State& state) {
    Servers& s = GetServers();
    if (!s.startError.empty()) return state.SkipWithError(s.startError.c_str());
    // Made once outside the loop, so building the client is not part of the timed call.
    watchdog::Client_vmWatchdogRpc client = MakeClient(s.sim.Port(), s.sim.PskString());
    for (auto _ : state) {
        watchdog::WatchdogKeyResult r = client.GetVpnServerConnectKey();
        if (r.Err) {
            state.SkipWithError(r.Err->Text().c_str());
            break;
        }
    }
    // Placed after the loop to keep it out of the measured time.
    s.sim.ClearRequests();
}

// Wall time, because part of each round trip is spent waiting for a server on another thread,
// which this thread's CPU time would miss. It also adds the "/real_time" suffix that the names in
// main must carry.
BENCHMARK(BM_PlainTcpRoundTrip)->UseRealTime();
BENCHMARK(BM_WatchdogCall)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The limit is a ratio of wall times: with a plain round trip of 100 us, the watchdog call may
    // take 120 us.
    return benchFigures::RunWithFigures(
        argc, argv,
        {{"watchdog call over loopback", "BM_WatchdogCall/real_time",
          "BM_PlainTcpRoundTrip/real_time", benchFigures::Bound::TimeAtMost, 1.2,
          benchFigures::Clock::Real}});
}
