// One function per health-check entry of the core's table.
#include <algorithm>

#include "VelmoraHealth.h"
#include "bridgeCodec.h"
#include "velmoraCoreExports.h"

namespace vmBridge {

bool StartHealthRound() {
    CallBlock call;
    return call.Call(::StartHealthRound).ReadBool();
}

bool HealthRoundRunning() {
    CallBlock call;
    return call.Call(::HealthRoundRunning).ReadBool();
}

void WaitHealthRound() {
    CallBlock call;
    call.Call(::WaitHealthRound);
}

void StopHealthRound() {
    CallBlock call;
    call.Call(::StopHealthRound);
}

std::vector<NodeHealthInfo> GetNodeHealthList() {
    CallBlock call;
    zumRspLib::Reader& r = call.Call(::GetNodeHealthList);
    const int64_t count = r.ReadInt();
    std::vector<NodeHealthInfo> list;
    // A wrong count fails on the first read past the block; the cap keeps it
    // from asking for a huge reservation first.
    if (count > 0) list.reserve(static_cast<size_t>(std::min<int64_t>(count, 1 << 16)));
    for (int64_t i = 0; i < count; ++i)
        list.push_back(rsp::ReadRecord<NodeHealthInfo>(r));
    return list;
}

int64_t GetHealthCheckMinutes() {
    CallBlock call;
    return call.Call(::GetHealthCheckMinutes).ReadInt();
}

std::string SetHealthCheckMinutes(int64_t minutes) {
    CallBlock call;
    call.Args().WriteInt(minutes);
    return call.Call(::SetHealthCheckMinutes).ReadStringUTF8();
}

}  // namespace vmBridge
