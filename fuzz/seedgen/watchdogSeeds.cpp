/*
 * Runs a watchdog simulator on loopback, calls it over TCP and UDP, and turns what comes back into
 * seeds. RequestEnvelope builds a request, RawCaller sends it and returns the decrypted answer,
 * and AnswerSeeds cuts that answer into the forms the targets take. Three passes share one
 * simulator: ordinary calls, misbehaviour modes, then fixed answer bodies. The last two put their
 * setting back when done, so each pass starts without the modes of the one before.
 */
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "seeds.h"
#include "watchdogSimCore.h"
#include "zumCryptoEncryptV3/zumCryptoEncryptV3.h"
#include "zumQueryOnlyUrl/zumQueryOnlyUrl.h"
#include "zumRpcGoClientPv4/tryCompress.h"
#include "zumRpcGoClientPv4/zumRpcGoClientPv4.h"

namespace fuzzSeeds {
namespace {

namespace v3 = zumCryptoEncryptV3;
namespace pv4 = zumRpcGoClientPv4;
using watchdogSim::Misbehaviour;

// Added to the clock once per call, so dialing, writing and all reads share these five seconds.
constexpr auto kCallWait = std::chrono::seconds(5);
// The port the server key text implies; the simulator sits on a random loopback address.
constexpr uint16_t kWatchdogPort = 9080;

struct ApiCall {
    const char* name;
    const char* body;
};
// Called in this order on one simulator, so a state change made by one call is there for the next.
// The last name stands for an API the simulator is not expected to know.
constexpr ApiCall kApiCalls[] = {
    {"GetVpnServerConnectKey", "{}"},
    {"SetVpnServerPublic", "{}"},
    {"SetVpnServerPrivate", "{}"},
    {"ResetVpnServerConnectKey", "{\"IsPublic\":true}"},
    {"UninstallVpnServerAndSelf", "{}"},
    {"RefreshVpnServer", "{}"},
    {"NoSuchApi", "{}"},
};

// Answer bodies no well-behaved watchdog sends, framed by the simulator the
// way it frames every answer.
struct RawBody {
    const char* label;
    std::string body;
};
// Built once, on the first call. In nestedSkip a string holds a closing brace, so a skipper that
// counts braces without following strings would stop too early; cutShort ends inside its string.
const std::vector<RawBody>& RawBodies() {
    static const std::vector<RawBody> bodies = {
        {"null", "null"},
        {"array", "[]"},
        {"empty", ""},
        {"lowerCaseName", R"({"connectkey":"x"})"},
        {"extraMember", R"({"IsPublic":true,"Extra":[1,2]})"},
        {"spacesAndCommas", " \t\r\n{ , \"ConnectKey\" : \"k\" ,\n}"},
        {"escapes", R"({"ConnectKey":"a\u00e9\ud83d\ude00\n\"\\\/","IsPublic":false})"},
        {"repeated", R"({"ConnectKey":"first","ConnectKey":"second","IsPublic":true})"},
        {"nestedSkip", R"({"A":[1,{"b":"},"}],"C":{"d":[true,null]},"ConnectKey":"k"})"},
        {"cutShort", R"({"ConnectKey":"abc)"},
        {"noColon", R"({"IsPublic" true})"},
        {"nullKey", R"({"ConnectKey":null})"},
        {"falseFlag", R"({"IsPublic":false})"},
        {"long", R"({"ConnectKey":")" + std::string(96, 'k') + R"(","IsPublic":true})"},
    };
    return bodies;
}

// Lowest byte first: 300 bytes are 0x012C and give 2C 01 00 00.
std::string LengthPrefixed(std::string_view data) {
    const uint32_t n = uint32_t(data.size());
    std::string out{char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
    out.append(data);
    return out;
}

// The name's length has one byte, so a name may have at most 255 characters. RefreshVpnServer with
// {} gives a 16, the 16 letters and the two body bytes: 19 bytes before the compression step.
std::string RequestEnvelope(std::string_view api, std::string_view body) {
    std::string frame(1, char(api.size()));
    frame.append(api).append(body);
    std::string envelope;
    pv4::detail::AppendTryCompress(frame, envelope);
    return envelope;
}

// Speaks Pv4 to the simulator with the client library's own dialer and V3
// stream, but keeps whatever comes back, even answers the client refuses.
class RawCaller {
  public:
    RawCaller(std::string address, std::string_view pskString)
        : address_(std::move(address)),
          key_(v3::Get32PskFromString(pskString)),
          block_(v3::GetAesBlockFrom32Psk(key_)) {}

    // Everything sent back on one TCP call, decrypted: the length prefix and
    // the envelope, or as much of them as came before the close.
    std::string Tcp(std::string_view envelope) const {
        const pv4::Deadline deadline = pv4::Clock::now() + kCallWait;
        pv4::DialResult dialed = pv4::Dial("tcp", address_, deadline);
        // A failed dial ends the seed run, while a failure after this point only shortens the
        // answer.
        if (dialed.err) throw *dialed.err;
        dialed.conn->SetDeadline(deadline);
        std::unique_ptr<v3::SymmetryConn> stream =
            v3::PoolGetSymmetryConnWithBlock(dialed.conn, block_);
        std::string answer;
        // Reads until an error or an empty read, not up to the announced length, so a stream whose
        // prefix does not match its data is still kept as it came. A failed write gives an empty
        // answer.
        if (!stream->Write(LengthPrefixed(envelope)).err) {
            char buf[4096];
            while (true) {
                v3::IoResult r = stream->Read(buf);
                // Appended before the error is looked at, so bytes that come together with an
                // error are kept.
                answer.append(buf, r.n);
                if (r.err || r.n == 0) break;
            }
        }
        v3::PoolPutSymmetryConnAndClose(std::move(stream));
        return answer;
    }

    // The plaintext of the answer datagram; nothing when none came or it
    // does not decrypt (a cut datagram).
    std::optional<std::string> Udp(std::string_view envelope) const {
        const pv4::Deadline deadline = pv4::Clock::now() + kCallWait;
        pv4::DialResult dialed = pv4::Dial("udp", address_, deadline);
        if (dialed.err) throw *dialed.err;
        dialed.conn->SetDeadline(deadline);
        std::optional<std::string> plain;
        if (!dialed.conn->Write(v3::EncryptV3(key_, envelope)).err) {
            std::string datagram(2048, '\0');
            v3::IoResult r = dialed.conn->Read(datagram);
            // Cuts the buffer to what arrived; the zero bytes left behind it would otherwise be
            // decrypted as part of the datagram.
            datagram.resize(r.n);
            std::string payload;
            // DecryptV3 gives an error or nothing, so the negated result means success.
            if (!r.err && !v3::DecryptV3(key_, datagram, payload)) plain = std::move(payload);
        }
        dialed.conn->Close();
        return plain;
    }

  private:
    std::string address_;
    // Must stay declared before block_, whose initializer reads it: members are initialized in the
    // order of declaration.
    v3::Psk32 key_;
    std::shared_ptr<const v3::AesBlock> block_;
};

// The fuzz targets that read answers: rpcResponse takes a piece-size byte and
// the stream, watchdogAnswer a mode byte (even: envelope, odd: body) and the bytes.
class AnswerSeeds {
  public:
    explicit AnswerSeeds(SeedWriter& out) : out_(out) {}

    // One stream yields up to four seeds, each a layer further in: the stream, the envelope after
    // the prefix, and the body with and without a mode byte.
    void Tcp(const std::string& label, const std::string& stream) {
        out_.Put("rpcResponse", "tcp-" + label, PieceSize() + stream);
        // Without four bytes there is no whole length prefix to cut off; exactly four leave an
        // empty envelope, which is still stored.
        if (stream.size() < 4) return;
        const std::string envelope = stream.substr(4);
        out_.Put("watchdogAnswer", "envelope-" + label, std::string(1, '\0') + envelope);
        // The decoded body may point into this string or into envelope, so both have to live until
        // the last Put.
        std::string scratch;
        pv4::DecodedResponse decoded = pv4::DecodeResponse(pv4::Transport::Tcp, envelope, scratch);
        if (decoded.Err) return;
        out_.Put("watchdogAnswer", "body-" + label, "\x01" + std::string(decoded.Body));
        out_.Put("jsonReader", "answer-" + label, decoded.Body);
    }

    void Udp(const std::string& label, const std::optional<std::string>& plain) {
        // A datagram has no length prefix; the target's second half, which decodes the bytes
        // directly, is the part that fits it.
        if (plain) out_.Put("rpcResponse", "udp-" + label, PieceSize() + *plain);
    }

  private:
    // Whole reads, single bytes and small pieces, in turn.
    std::string PieceSize() {
        // The target adds one to the byte, so these give pieces of 256, 1 and 4 bytes.
        static constexpr char kPieces[] = {char(0xff), 0, 3};
        return std::string(1, kPieces[next_++ % sizeof kPieces]);
    }

    SeedWriter& out_;
    size_t next_ = 0;
};

void CallEveryApi(watchdogSim::WatchdogSimulator& sim, const RawCaller& caller,
                  AnswerSeeds& seeds) {
    for (const ApiCall& call : kApiCalls) {
        const std::string envelope = RequestEnvelope(call.name, call.body);
        seeds.Tcp(call.name, caller.Tcp(envelope));
        seeds.Udp(call.name, caller.Udp(envelope));
    }
    // Repeats one call with the public flag off, so both states are asked for.
    sim.SetPublic(false);
    seeds.Tcp("RefreshVpnServer-private", caller.Tcp(RequestEnvelope("RefreshVpnServer", "{}")));
}

void Misbehave(watchdogSim::WatchdogSimulator& sim, const RawCaller& caller, AnswerSeeds& seeds) {
    struct Case {
        const char* label;
        Misbehaviour mode;
        uint8_t badStatus;
    };
    // The number matters for the BadStatus rows; the others pass 0 as a filler.
    const Case cases[] = {
        {"errorAnswer", Misbehaviour::ErrorAnswer, 0}, {"status7", Misbehaviour::BadStatus, 7},
        {"status0", Misbehaviour::BadStatus, 0},       {"zeroLength", Misbehaviour::ZeroLength, 0},
        {"cutFrame", Misbehaviour::CutFrame, 0},
    };
    const std::string envelope = RequestEnvelope("GetVpnServerConnectKey", "{}");
    sim.SetErrorText("[vmWatchdog] the node is being installed, try again later");
    for (const Case& c : cases) {
        sim.SetMisbehaviour(c.mode);
        sim.SetBadStatus(c.badStatus);
        seeds.Tcp(c.label, caller.Tcp(envelope));
        seeds.Udp(c.label, caller.Udp(envelope));
    }
    // RawAnswers runs next on the same simulator and needs its ordinary framing back.
    sim.SetMisbehaviour(Misbehaviour::None);
}

void RawAnswers(watchdogSim::WatchdogSimulator& sim, const RawCaller& caller, AnswerSeeds& seeds) {
    const std::string envelope = RequestEnvelope("RefreshVpnServer", "{}");
    for (const RawBody& raw : RawBodies()) {
        sim.SetRawAnswerBody(raw.body);
        seeds.Tcp("raw-" + std::string(raw.label), caller.Tcp(envelope));
    }
    // No value switches the fixed body off again.
    sim.SetRawAnswerBody(std::nullopt);
}

}  // namespace

void WriteWatchdogSeeds(SeedWriter& out) {
    std::unique_ptr<watchdogSim::WatchdogSimulator> sim =
        watchdogSim::StartOnRandomLoopbackAddress(kWatchdogPort);
    if (!sim)
        throw zumErr::Error("[WriteWatchdogSeeds] no free loopback address for the simulator");
    // The address as the core takes it from the server key text.
    auto keyText = zumQueryOnlyUrl::ParseQueryUrlObj(sim->ServerKeyText());
    if (!keyText)
        throw zumErr::Error("[WriteWatchdogSeeds] the simulator's server key does not parse");
    // The port is added here, as only the ip is taken from the key text.
    const RawCaller caller(keyText->GetFirstValueByKey("ip") + ":" + std::to_string(kWatchdogPort),
                           sim->PskString());
    AnswerSeeds seeds(out);
    CallEveryApi(*sim, caller, seeds);
    Misbehave(*sim, caller, seeds);
    RawAnswers(*sim, caller, seeds);
    sim->Stop();
}

}  // namespace fuzzSeeds
