// Entries of the user's update settings.
#include "exports/exportCall.h"
#include "exports/velmoraCoreExports.h"
#include "velmoraPc/updateSettings.h"
#include "zumRspLib/zumRspLib.h"

using velmoraExports::ServeFlag;
using velmoraExports::ServeNothing;
using zumRspLib::Reader;

void ServerNeedAutoUpdate(uint8_t** data, int64_t* size) {
    ServeFlag("ServerNeedAutoUpdate", data, size,
              [](Reader&) { return velmoraPc::ServerNeedAutoUpdate(); });
}

void ServerChangeAutoUpdate(uint8_t** data, int64_t* size) {
    ServeNothing("ServerChangeAutoUpdate", data, size,
                 [](Reader& r) { velmoraPc::ServerChangeAutoUpdate(r.ReadBool()); });
}

void NeedUpdateForVersion(uint8_t** data, int64_t* size) {
    ServeFlag("NeedUpdateForVersion", data, size,
              [](Reader& r) { return velmoraPc::NeedUpdateForVersion(r.ReadStringUTF8()); });
}

void DontUpdateForVerion(uint8_t** data, int64_t* size) {
    ServeNothing("DontUpdateForVerion", data, size,
                 [](Reader& r) { velmoraPc::DontUpdateForVerion(r.ReadStringUTF8()); });
}
