// Entries of the user's update settings.
#include "exports/exportCall.h"
#include "exports/velmoraCoreExports.h"
#include "update/update.h"
#include "zumRspLib/zumRspLib.h"

using velmoraExports::ServeFlag;
using velmoraExports::ServeNothing;
using zumRspLib::Reader;

// A throw reads as false, so the caller sees the setting as off.
void ServerNeedAutoUpdate(uint8_t** data, int64_t* size) {
    ServeFlag("ServerNeedAutoUpdate", data, size,
              [](Reader&) { return update::ServerNeedAutoUpdate(); });
}

// No bytes are written back, so a change that threw looks like one that worked; the log alone
// records it.
void ServerChangeAutoUpdate(uint8_t** data, int64_t* size) {
    ServeNothing("ServerChangeAutoUpdate", data, size,
                 [](Reader& r) { update::ServerChangeAutoUpdate(r.ReadBool()); });
}

// The block's text is the version asked about; a throw answers false, meaning no update is
// offered.
void NeedUpdateForVersion(uint8_t** data, int64_t* size) {
    ServeFlag("NeedUpdateForVersion", data, size,
              [](Reader& r) { return update::NeedUpdateForVersion(r.ReadStringUTF8()); });
}

// As with the other setter, a throw is logged but not reported to the caller.
void DontUpdateForVerion(uint8_t** data, int64_t* size) {
    ServeNothing("DontUpdateForVerion", data, size,
                 [](Reader& r) { update::DontUpdateForVerion(r.ReadStringUTF8()); });
}
