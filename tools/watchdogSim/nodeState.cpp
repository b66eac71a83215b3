#include "nodeState.h"

#include <nlohmann/json.hpp>

#include "zumRand/zumRand.h"

namespace watchdogSim::detail {
namespace {

std::string NewConnectKey() {
    return zumRand::MustCryptoRandToReadableAlphaNum(32);
}

// Keys set by hand may hold any bytes; they must not stop the answer.
std::string ToJson(const nlohmann::json& value) {
    // The default handler would throw on invalid UTF-8; this one writes U+FFFD in its place.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Printable ASCII other than the quote and the backslash: the JSON writer
// above writes such a string as it is, between quotes.
bool NeedsNoEscape(std::string_view text) {
    for (char c : text) {
        if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
    }
    return true;
}

}  // namespace

NodeState::NodeState() : connectKey_(NewConnectKey()) {}

Answer NodeState::Serve(std::string_view apiName, std::string_view body) {
    std::lock_guard lock(mu_);
    if (apiName == "GetVpnServerConnectKey") return keyAnswerLocked();
    if (apiName == "SetVpnServerPublic") {
        isPublic_ = true;
        return {kStatusOk, "{}"};
    }
    if (apiName == "SetVpnServerPrivate") {
        // Going private retires the key that was listed publicly.
        isPublic_ = false;
        connectKey_ = NewConnectKey();
        return keyAnswerLocked();
    }
    if (apiName == "ResetVpnServerConnectKey") {
        nlohmann::json request = nlohmann::json::parse(body, nullptr, false);
        if (!request.is_object()) return {kStatusError, "bad request body"};
        auto flag = request.find("IsPublic");
        isPublic_ = flag != request.end() && flag->is_boolean() && flag->get<bool>();
        connectKey_ = NewConnectKey();
        return keyAnswerLocked();
    }
    if (apiName == "UninstallVpnServerAndSelf") {
        uninstalled_ = true;
        return {kStatusOk, "{}"};
    }
    if (apiName == "RefreshVpnServer") {
        return {kStatusOk, isPublic_ ? "{\"IsPublic\":true}" : "{\"IsPublic\":false}"};
    }
    return {kStatusError, "unknown api " + std::string(apiName)};
}

Answer NodeState::keyAnswerLocked() const {
    // The keys the node makes itself are letters and digits: written as the
    // JSON writer writes them, without building a document for one member.
    if (!NeedsNoEscape(connectKey_)) return {kStatusOk, ToJson({{"ConnectKey", connectKey_}})};
    constexpr std::string_view kHead = "{\"ConnectKey\":\"", kTail = "\"}";
    Answer a{kStatusOk, {}};
    a.body.reserve(kHead.size() + connectKey_.size() + kTail.size());
    a.body.append(kHead).append(connectKey_).append(kTail);
    return a;
}

void NodeState::SetConnectKey(std::string key) {
    std::lock_guard lock(mu_);
    connectKey_ = std::move(key);
}

std::string NodeState::ConnectKey() const {
    std::lock_guard lock(mu_);
    return connectKey_;
}

void NodeState::SetPublic(bool isPublic) {
    std::lock_guard lock(mu_);
    isPublic_ = isPublic;
}

bool NodeState::IsPublic() const {
    std::lock_guard lock(mu_);
    return isPublic_;
}

bool NodeState::UninstallRequested() const {
    std::lock_guard lock(mu_);
    return uninstalled_;
}

}  // namespace watchdogSim::detail
