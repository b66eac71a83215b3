// Additions beyond the table: what a reader needs to notice changes of the
// node store made elsewhere.
#include "exports/exportCall.h"
#include "exports/velmoraCoreExports.h"
#include "store/store.h"

void GetNodeStoreVersion(uint8_t** data, int64_t* size) {
    velmoraExports::ServeText("GetNodeStoreVersion", data, size,
                              [](zumRspLib::Reader&) { return store::NodeStoreVersion(); });
}
