// Entries of the health checks, additions beside the 33 operations: rounds
// over every stored node, their outcomes, and the interval setting.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "exports/exportCall.h"
#include "exports/velmoraCoreExports.h"
#include "health/health.h"
#include "zumRspLib/zumRspLib.h"

using velmoraExports::Serve;
using velmoraExports::ServeFlag;
using velmoraExports::ServeMessage;
using velmoraExports::ServeNothing;
using zumRspLib::Reader;
using zumRspLib::Writer;

namespace velmoraExports {

// Results of their own type, so that the failed result of each is found
// (by its namespace) when the entry's gate makes one.
struct HealthList {
    std::vector<rsp::NodeHealthInfo> Nodes;
};
struct Minutes {
    int64_t Value = 0;
};

// A list that could not be made reads as no nodes; a setting that could not be
// read as the default interval.
inline HealthList FailedResult(std::type_identity<HealthList>, const std::string&) {
    return {};
}
inline Minutes FailedResult(std::type_identity<Minutes>, const std::string&) {
    return {health::kDefaultHealthCheckMinutes};
}

}  // namespace velmoraExports

using velmoraExports::HealthList;
using velmoraExports::Minutes;

void StartHealthRound(uint8_t** data, int64_t* size) {
    ServeFlag("StartHealthRound", data, size, [](Reader&) { return health::StartRound(); });
}

void HealthRoundRunning(uint8_t** data, int64_t* size) {
    ServeFlag("HealthRoundRunning", data, size, [](Reader&) { return health::RoundRunning(); });
}

void WaitHealthRound(uint8_t** data, int64_t* size) {
    ServeNothing("WaitHealthRound", data, size, [](Reader&) { health::WaitRound(); });
}

void StopHealthRound(uint8_t** data, int64_t* size) {
    ServeNothing("StopHealthRound", data, size, [](Reader&) { health::StopRound(); });
}

void GetNodeHealthList(uint8_t** data, int64_t* size) {
    Serve(
        "GetNodeHealthList", data, size,
        [](Reader&) {
            HealthList list;
            for (health::NodeHealthEntry& e : health::GetNodeHealthList()) {
                list.Nodes.push_back({.ManagerKey = std::move(e.ManagerKey),
                                      .Checked = e.Checked,
                                      .Reachable = e.Health.Reachable,
                                      .CheckedAt = std::move(e.Health.CheckedAt),
                                      .Error = std::move(e.Health.Error)});
            }
            return list;
        },
        [](Writer& w, const HealthList& list) {
            w.WriteInt(static_cast<int64_t>(list.Nodes.size()));
            for (const rsp::NodeHealthInfo& info : list.Nodes)
                rsp::WriteRecord(w, info);
        });
}

void GetHealthCheckMinutes(uint8_t** data, int64_t* size) {
    Serve(
        "GetHealthCheckMinutes", data, size,
        [](Reader&) { return Minutes{health::GetHealthCheckMinutes()}; },
        [](Writer& w, Minutes minutes) { w.WriteInt(minutes.Value); });
}

void SetHealthCheckMinutes(uint8_t** data, int64_t* size) {
    ServeMessage("SetHealthCheckMinutes", data, size,
                 [](Reader& r) { return health::SetHealthCheckMinutes(r.ReadInt()); });
}
