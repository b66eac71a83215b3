// Window-side calls of the operations added beside the table for noticing
// changes of the node store.
#include "VelmoraBridge.h"
#include "bridgeCodec.h"
#include "velmoraCoreExports.h"

namespace vmBridge {

std::string GetNodeStoreVersion() {
    CallBlock call;
    return call.Call(::GetNodeStoreVersion).ReadStringUTF8();
}

}  // namespace vmBridge
