#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <mutex>
#include <thread>

#include "acceptDeferral.h"
#include "envelope.h"
#include "nodeState.h"
#include "servePool.h"
#include "simSocket.h"
#include "watchdogSimCore.h"
#include "zumCryptoEncryptV3/zumCryptoEncryptV3.h"

namespace watchdogSim {
namespace {

using detail::Clock;
namespace v3 = zumCryptoEncryptV3;

// A silent or trickling client gives up its serving thread after this.
constexpr auto kRequestTimeout = std::chrono::seconds(10);
// A NoAnswer call holds its connection at most this long.
constexpr auto kNoAnswerHold = std::chrono::minutes(5);
constexpr size_t kMaxConnections = 64;
constexpr size_t kMaxKeptRequests = 256;
// Above the largest UDP payload (65507 bytes over IPv4, 65527 over IPv6), so recvfrom() does not
// cut a datagram short.
constexpr size_t kMaxDatagram = 65536;

// Each call works on its own copy of these settings, so a setter running meanwhile cannot mix two
// modes within one answer.
struct Behaviour {
    Misbehaviour mode = Misbehaviour::None;
    std::string errorText = "simulated error";
    uint8_t badStatus = 7;
    std::chrono::milliseconds delay{2000};
    std::optional<std::string> rawBody;
};

// Writes the size of what follows the first 4 bytes of message into them.
void SetLengthPrefix(std::string& message) {
    uint32_t n = uint32_t(message.size() - 4);
    for (size_t i = 0; i < 4; ++i)
        message[i] = char(n >> (8 * i));
}

std::string LengthPrefixed(std::string_view data) {
    std::string out(4, '\0');
    out.append(data);
    SetLengthPrefix(out);
    return out;
}

// Fills the whole buffer, however the stream splits the bytes: a 4-byte prefix may come as 1 and
// then 3. An empty buffer succeeds without reading.
zumErr::Err ReadExact(v3::Conn& conn, std::span<char> buf) {
    size_t got = 0;
    while (got < buf.size()) {
        v3::IoResult r = conn.Read(buf.subspan(got));
        got += r.n;
        // An error that comes together with the last needed bytes is ignored, since the buffer is
        // complete.
        if (got < buf.size() && r.err) return r.err;
        // Without this, a read giving neither bytes nor an error would loop forever.
        if (r.n == 0 && !r.err) return zumErr::Error("read gave nothing");
    }
    return std::nullopt;
}

}  // namespace

class WatchdogSimulator::Impl {
  public:
    // Members initialise in declaration order, so psk_ must stay before the keys and the keys
    // before their AES blocks. The wrong key comes from a changed string, so it is the same on
    // every run with the same psk_.
    explicit Impl(std::string pskString)
        : psk_(std::move(pskString)),
          key_(v3::Get32PskFromString(psk_)),
          wrongKey_(v3::Get32PskFromString(psk_ + " but not quite")),
          block_(v3::GetAesBlockFrom32Psk(key_)),
          wrongBlock_(v3::GetAesBlockFrom32Psk(wrongKey_)) {}

    ~Impl() { Stop(); }

    zumErr::Err Start(const std::string& address, uint16_t port) {
        std::lock_guard lock(lifeMu_);
        if (serving_) return zumErr::Error("the simulator is already serving");
        detail::BoundSockets bound;
        if (zumErr::Err err = detail::BindTcpAndUdp(address, port, bound)) return err;
        stop_ = std::make_unique<detail::StopSignal>();
        sockets_ = std::move(bound);
        address_ = address;
        port_ = sockets_.port;
        earlyWakes_ = std::make_unique<detail::EarlyWakeWatch>();
        tcpPool_ = std::make_unique<detail::ServePool>(
            sockets_.tcp.Get(), kMaxConnections,
            [this](detail::UniqueFd conn, detail::ServePool& pool) {
                serveTcp(std::move(conn), pool);
            });
        udpThread_ = std::thread([this] { udpLoop(); });
        serving_ = true;
        return std::nullopt;
    }

    // Does nothing when not serving, so the destructor can call it after an explicit Stop. It
    // holds lifeMu_ while waiting for the threads, so a request callback must not call anything
    // that takes that mutex, such as Start, Stop or ServerKeyText.
    void Stop() {
        std::lock_guard lock(lifeMu_);
        if (!serving_) return;
        // Must come before the join: udpLoop may be waiting without a time limit and only leaves
        // its loop once the stop is raised.
        stop_->Raise();
        udpThread_.join();
        tcpPool_.reset();  // waits for the calls in progress, which the stop ends
        // Closed last, because a descriptor closed earlier could be reused by the system while a
        // thread still used its number.
        sockets_ = detail::BoundSockets();
        port_ = 0;
        serving_ = false;
    }

    // Reads an atomic instead of taking lifeMu_, so it does not block while Stop waits for the
    // threads.
    uint16_t Port() const { return port_; }
    // Keeps the last address served even after Stop; it is empty before the first successful
    // Start.
    std::string Address() const {
        std::lock_guard lock(lifeMu_);
        return address_;
    }
    const std::string& Psk() const { return psk_; }
    detail::NodeState& Node() { return node_; }

    template <class Fn>
    void ChangeBehaviour(Fn fn) {
        // fn runs under the lock, so it must be short and must not read the behaviour through this
        // object again.
        std::lock_guard lock(behaviourMu_);
        fn(behaviour_);
    }

    std::vector<ReceivedRequest> Requests() const {
        std::lock_guard lock(requestsMu_);
        return {requests_.begin(), requests_.end()};
    }
    void ClearRequests() {
        std::lock_guard lock(requestsMu_);
        requests_.clear();
    }
    void SetOnRequest(std::function<void(const ReceivedRequest&)> fn) {
        std::lock_guard lock(requestsMu_);
        onRequest_ = std::move(fn);
    }

  private:
    Behaviour currentBehaviour() const {
        std::lock_guard lock(behaviourMu_);
        return behaviour_;
    }

    // pool: the TCP serving pool, for a callback that may wait; none for UDP.
    void record(const ReceivedRequest& req, detail::ServePool* pool) {
        std::function<void(const ReceivedRequest&)> onRequest;
        {
            std::lock_guard lock(requestsMu_);
            // At 256 kept requests the oldest goes first, so the 257th replaces the first.
            if (requests_.size() == kMaxKeptRequests) requests_.pop_front();
            requests_.push_back(req);
            // The callback is copied here and called after the lock is released, so it can itself
            // call Requests() or ClearRequests() without a deadlock.
            onRequest = onRequest_;
        }
        if (!onRequest) return;
        if (pool) pool->BeforeWait();
        onRequest(req);
    }

    // Decodes a request envelope, records it and works out the answer frame.
    zumErr::Err handle(bool udp, std::string_view envelope, const Behaviour& b,
                       std::string& answerFrame, detail::ServePool* pool = nullptr) {
        ReceivedRequest req;
        req.Udp = udp;
        std::string frame;
        if (zumErr::Err err = detail::OpenEnvelope(envelope, req.EnvelopeFlag, frame)) return err;
        detail::RequestFrame parsed;
        if (zumErr::Err err = detail::ParseRequestFrame(frame, parsed)) return err;
        req.ApiName = std::move(parsed.apiName);
        req.Body = std::move(parsed.body);
        record(req, pool);

        detail::Answer answer = node_.Serve(req.ApiName, req.Body);
        if (b.rawBody) answer = {detail::kStatusOk, *b.rawBody};
        if (b.mode == Misbehaviour::ErrorAnswer) answer = {detail::kStatusError, b.errorText};
        if (b.mode == Misbehaviour::BadStatus) answer.status = b.badStatus;
        answerFrame.reserve(1 + answer.body.size());
        answerFrame.push_back(char(answer.status));
        answerFrame.append(answer.body);
        return std::nullopt;
    }

    void serveTcp(detail::UniqueFd fd, detail::ServePool& pool) {
        auto conn = std::make_shared<detail::DeadlineConn>(
            std::move(fd), *stop_, Clock::now() + kRequestTimeout, [&pool] { pool.BeforeWait(); });
        std::unique_ptr<v3::SymmetryConn> in = v3::PoolGetSymmetryConnWithBlock(conn, block_);
        Behaviour b = currentBehaviour();
        std::string answerFrame;
        zumErr::Err requestErr = readAndHandle(*in, b, answerFrame, pool);
        if (earlyWakes_->Note(conn->Waited())) detail::DeferAcceptUntilData(sockets_.tcp.Get());
        if (!requestErr && !stop_->Raised()) answerTcp(conn, *in, b, answerFrame, pool);
        v3::PoolPutSymmetryConnAndClose(std::move(in));
        // The answer is out: the compressor's reset no longer delays it.
        detail::PrepareNextSeal();
    }

    // An error means no answer: the connection just closes.
    zumErr::Err readAndHandle(v3::Conn& in, const Behaviour& b, std::string& answerFrame,
                              detail::ServePool& pool) {
        char prefix[4];
        if (zumErr::Err err = ReadExact(in, prefix)) return err;
        // Each byte passes through uint8_t first, as a negative char would otherwise spread its
        // sign over the higher bits.
        uint32_t len = uint32_t(uint8_t(prefix[0])) | uint32_t(uint8_t(prefix[1])) << 8 |
                       uint32_t(uint8_t(prefix[2])) << 16 | uint32_t(uint8_t(prefix[3])) << 24;
        // Checked before the allocation, as the prefix can announce almost 4 GiB.
        if (len > detail::kMaxFrameBytes + 1) return zumErr::Error("request too large");
        std::string envelope(len, '\0');
        if (zumErr::Err err = ReadExact(in, envelope)) return err;
        return handle(false, envelope, b, answerFrame, &pool);
    }

    void answerTcp(const std::shared_ptr<detail::DeadlineConn>& conn, v3::Conn& out,
                   const Behaviour& b, const std::string& answerFrame, detail::ServePool& pool) {
        std::string message(4, '\0');  // the length prefix, filled in below
        message.reserve(5 + answerFrame.size());
        detail::AppendSealedEnvelope(answerFrame, message);
        SetLengthPrefix(message);
        // Sending gets its own time, however long the request took or the delay is.
        conn->SetDeadline(Clock::now() + b.delay + kRequestTimeout);
        switch (b.mode) {
            case Misbehaviour::NoAnswer:
                conn->WaitPeerClose(Clock::now() + kNoAnswerHold);
                return;
            case Misbehaviour::SlowAnswer:
                pool.BeforeWait();
                if (stop_->WaitFor(b.delay)) return;
                break;
            case Misbehaviour::ZeroLength:
                message = LengthPrefixed("");
                break;
            case Misbehaviour::CutFrame:
                message.resize(4 + (message.size() - 4) / 2);
                break;
            case Misbehaviour::WrongKey: {
                std::unique_ptr<v3::SymmetryConn> wrong =
                    v3::PoolGetSymmetryConnWithBlock(conn, wrongBlock_);
                wrong->Write(message);
                v3::PoolPutSymmetryConnAndClose(std::move(wrong));
                return;
            }
            default:
                break;
        }
        out.Write(message);
    }

    void udpLoop() {
        std::string datagram(kMaxDatagram, '\0');
        while (!stop_->Raised()) {
            sockaddr_storage peer{};
            // Set anew for each datagram, because recvfrom() overwrites it with the size of the
            // address it stored.
            socklen_t peerLen = sizeof peer;
            ssize_t n = ::recvfrom(sockets_.udp.Get(), datagram.data(), datagram.size(), 0,
                                   reinterpret_cast<sockaddr*>(&peer), &peerLen);
            if (n < 0) {
                // Waits only when nothing is queued.
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    // Has no time limit of its own; a datagram or the stop ends it, and the loop
                    // condition then tells which.
                    detail::WaitReadable(sockets_.udp.Get(), *stop_, -1);
                }
                continue;
            }
            // The view points into the reused buffer, which works because serveUdp finishes before
            // the next recvfrom().
            serveUdp(std::string_view(datagram.data(), size_t(n)), peer, peerLen);
        }
    }

    // Answers in the receiving thread: the simulator serves one datagram at a time.
    void serveUdp(std::string_view datagram, const sockaddr_storage& peer, socklen_t peerLen) {
        std::string envelope;
        if (v3::DecryptV3(key_, datagram, envelope)) return;
        Behaviour b = currentBehaviour();
        std::string answerFrame;
        if (handle(true, envelope, b, answerFrame)) return;
        std::string plain = detail::SealEnvelope(answerFrame);
        std::string sealed;
        switch (b.mode) {
            case Misbehaviour::NoAnswer:
                return;
            case Misbehaviour::SlowAnswer:
                if (stop_->WaitFor(b.delay)) return;
                sealed = v3::EncryptV3(key_, plain);
                break;
            case Misbehaviour::ZeroLength:
                sealed = v3::EncryptV3(key_, "");
                break;
            case Misbehaviour::CutFrame:
                sealed = v3::EncryptV3(key_, plain);
                sealed.resize(sealed.size() / 2);
                break;
            case Misbehaviour::WrongKey:
                sealed = v3::EncryptV3(wrongKey_, plain);
                break;
            default:
                sealed = v3::EncryptV3(key_, plain);
                break;
        }
        ::sendto(sockets_.udp.Get(), sealed.data(), sealed.size(), MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr*>(&peer), peerLen);
        detail::PrepareNextSeal();
    }

    const std::string psk_;
    const v3::Psk32 key_;
    const v3::Psk32 wrongKey_;
    const std::shared_ptr<const v3::AesBlock> block_;
    const std::shared_ptr<const v3::AesBlock> wrongBlock_;
    detail::NodeState node_;  // locks itself

    mutable std::mutex lifeMu_;  // guards serving_, address_, and Start/Stop as a whole
    bool serving_ = false;
    std::string address_;
    std::atomic<uint16_t> port_{0};
    // Set by Start before the threads run and cleared by Stop after they end.
    std::unique_ptr<detail::StopSignal> stop_;
    detail::BoundSockets sockets_;
    // Whether to defer the listener's accepts; used by the serving threads.
    std::unique_ptr<detail::EarlyWakeWatch> earlyWakes_;
    std::unique_ptr<detail::ServePool> tcpPool_;
    std::thread udpThread_;

    mutable std::mutex behaviourMu_;  // guards behaviour_
    Behaviour behaviour_;

    mutable std::mutex requestsMu_;  // guards requests_, onRequest_
    std::deque<ReceivedRequest> requests_;
    std::function<void(const ReceivedRequest&)> onRequest_;
};

WatchdogSimulator::WatchdogSimulator(std::string pskString)
    : impl_(std::make_unique<Impl>(std::move(pskString))) {}

// Defaulted here, where Impl is a complete type, as unique_ptr needs that to delete it; ~Impl then
// stops the serving.
WatchdogSimulator::~WatchdogSimulator() = default;

zumErr::Err WatchdogSimulator::Start(const std::string& address, uint16_t port) {
    return impl_->Start(address, port);
}
void WatchdogSimulator::Stop() {
    impl_->Stop();
}
uint16_t WatchdogSimulator::Port() const {
    return impl_->Port();
}
std::string WatchdogSimulator::ServerKeyText() const {
    // The namespace must be named, because this member hides the free function of the same name.
    return watchdogSim::ServerKeyText(impl_->Address(), impl_->Psk());
}
const std::string& WatchdogSimulator::PskString() const {
    return impl_->Psk();
}

void WatchdogSimulator::SetConnectKey(std::string key) {
    impl_->Node().SetConnectKey(std::move(key));
}
std::string WatchdogSimulator::ConnectKey() const {
    return impl_->Node().ConnectKey();
}
void WatchdogSimulator::SetPublic(bool isPublic) {
    impl_->Node().SetPublic(isPublic);
}
bool WatchdogSimulator::IsPublic() const {
    return impl_->Node().IsPublic();
}
bool WatchdogSimulator::UninstallRequested() const {
    return impl_->Node().UninstallRequested();
}

void WatchdogSimulator::SetMisbehaviour(Misbehaviour mode) {
    impl_->ChangeBehaviour([&](Behaviour& b) { b.mode = mode; });
}
void WatchdogSimulator::SetErrorText(std::string text) {
    // Moving out of the captured text works because ChangeBehaviour calls the function exactly
    // once.
    impl_->ChangeBehaviour([&](Behaviour& b) { b.errorText = std::move(text); });
}
void WatchdogSimulator::SetBadStatus(uint8_t status) {
    impl_->ChangeBehaviour([&](Behaviour& b) { b.badStatus = status; });
}
void WatchdogSimulator::SetAnswerDelay(std::chrono::milliseconds delay) {
    impl_->ChangeBehaviour([&](Behaviour& b) { b.delay = delay; });
}
void WatchdogSimulator::SetRawAnswerBody(std::optional<std::string> body) {
    // An empty string still counts as an override and gives an answer of the status byte alone;
    // only nullopt brings back the API's own body.
    impl_->ChangeBehaviour([&](Behaviour& b) { b.rawBody = std::move(body); });
}

std::vector<ReceivedRequest> WatchdogSimulator::Requests() const {
    return impl_->Requests();
}
void WatchdogSimulator::ClearRequests() {
    impl_->ClearRequests();
}
void WatchdogSimulator::SetOnRequest(std::function<void(const ReceivedRequest&)> onRequest) {
    impl_->SetOnRequest(std::move(onRequest));
}

}  // namespace watchdogSim
