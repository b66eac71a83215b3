// Entries of the node operations: the store, the paste step and the watchdog
// calls of a stored node.
#include <atomic>

#include "exports/exportCall.h"
#include "exports/velmoraCoreExports.h"
#include "nodeOps/nodeOps.h"
#include "rsp/RecordMarshal.h"
#include "watchdog/watchdog.h"
#include "zumRspLib/zumRspLib.h"

using velmoraExports::Serve;
using velmoraExports::ServeMessage;
using velmoraExports::ServeNothing;
using velmoraExports::ServePacked;
using zumRspLib::Reader;
using zumRspLib::Writer;

namespace {

// Only a first-size guess, so relaxed ordering is enough: concurrent calls may overwrite each
// other's value, and a stale one affects the block's growth, not its contents.
std::atomic<size_t> lastNodeListBytes{0};  // the size of GetNodeList's last result

// Shared by the three entries that return a KeyInfo, so a change here alters the result layout of
// all of them.
void WriteKeyInfo(Writer& w, const rsp::KeyInfo& info) {
    rsp::_zumRsp_Marshal_KeyInfo(w, info);
}

}  // namespace

// If reading the node or adding it throws, the caller gets ErrType "Toast" with the text
// "[AddServer] ..." and networkError false.
void AddServer(uint8_t** data, int64_t* size) {
    Serve(
        "AddServer", data, size,
        [](Reader& r) { return nodeOps::AddServer(rsp::_zumRsp_Unmarshal_NodeModel(r)); },
        [](Writer& w, const rsp::AddServerErrorInfo& info) {
            rsp::_zumRsp_Marshal_AddServerErrorInfo(w, info);
        });
}

void RenameNode(uint8_t** data, int64_t* size) {
    ServeMessage("RenameNode", data, size, [](Reader& r) {
        // The two reads are separate statements because C++ leaves the evaluation order of call
        // arguments open; inside the call, key and name could be read swapped.
        std::string serverKey = r.ReadStringUTF8();
        std::string newName = r.ReadStringUTF8();
        return nodeOps::RenameNode(serverKey, newName);
    });
}

void SelectNode(uint8_t** data, int64_t* size) {
    ServeMessage("SelectNode", data, size,
                 [](Reader& r) { return nodeOps::SelectNode(r.ReadStringUTF8()); });
}

// A throw is handed back as nullopt, so the caller cannot tell it from a result without a node;
// only the log shows the difference.
void GetSelectedNode(uint8_t** data, int64_t* size) {
    Serve(
        "GetSelectedNode", data, size, [](Reader&) { return nodeOps::GetSelectedNode(); },
        [](Writer& w, const std::optional<store::NodeModel>& node) {
            rsp::MarshalOptionalNodeModel(w, node);
        });
}

// The result is empty whether the delete worked or threw, so a caller has to read the list or the
// selection again to see what happened.
void DeleteNodeByKeyAndAutoSelect(uint8_t** data, int64_t* size) {
    ServeNothing("DeleteNodeByKeyAndAutoSelect", data, size,
                 [](Reader& r) { nodeOps::DeleteNodeByKeyAndAutoSelect(r.ReadStringUTF8()); });
}

void GetNodeList(uint8_t** data, int64_t* size) {
    // Each node is packed as it is decoded, so the core never builds (and
    // frees) a list of its own.
    ServePacked<std::vector<store::NodeModel>>(
        "GetNodeList", data, size,
        [](Writer& w) {
            // The list changes rarely: the last block's size is a good first
            // size, so the block does not grow by doubling through its pages.
            w.Reserve(lastNodeListBytes.load(std::memory_order_relaxed));
            rsp::NodeModelListPacking list(w);
            // A scan can fail in two ways: returning false ends in Drop here, while a throw leaves
            // the lambda and ServePacked truncates the block to 0 before writing the failed
            // result.
            if (nodeOps::ScanNodeList([&](const store::NodeModel& n) { list.Add(n); })) {
                list.Finish();
            } else {
                list.Drop();
            }
            // Taken after Finish or Drop, when the position is final. A throw skips this line, so
            // the size from the last call that got here stays as the next guess.
            lastNodeListBytes.store(w.Pos(), std::memory_order_relaxed);
        },
        [](Writer& w, const std::vector<store::NodeModel>& nodes) {
            // Runs only after a throw, with the empty vector from FailedResult, so the caller
            // still gets a well-formed list.
            rsp::MarshalNodeModelList(w, nodes);
        });
}

// Runs on the calling thread until the refresh returns; a throw comes back as text in Msg.
void RefreshVpnServer_NotAllowInMainThread(uint8_t** data, int64_t* size) {
    Serve(
        "RefreshVpnServer_NotAllowInMainThread", data, size,
        [](Reader& r) {
            return nodeOps::RefreshVpnServer_NotAllowInMainThread(r.ReadStringUTF8());
        },
        [](Writer& w, const rsp::RefereshInfo& info) {
            rsp::_zumRsp_Marshal_RefereshInfo(w, info);
        });
}

// A throw arrives as text in the record's ErrInfo.
void GetVmServerConnectKey(uint8_t** data, int64_t* size) {
    Serve(
        "GetVmServerConnectKey", data, size,
        [](Reader& r) { return watchdog::GetVmServerConnectKey(r.ReadStringUTF8()); },
        [](Writer& w, const rsp::GetNodeInfo& info) { rsp::_zumRsp_Marshal_GetNodeInfo(w, info); });
}

void ChangePermission(uint8_t** data, int64_t* size) {
    Serve(
        "ChangePermission", data, size,
        [](Reader& r) {
            // Key first, then flag: this order is the block's layout and must match what the
            // caller writes.
            std::string serverKey = r.ReadStringUTF8();
            bool makePublic = r.ReadBool();
            return nodeOps::ChangePermission(serverKey, makePublic);
        },
        WriteKeyInfo);
}

void UninstallVpnServerAndSelf(uint8_t** data, int64_t* size) {
    Serve(
        "UninstallVpnServerAndSelf", data, size,
        [](Reader& r) { return nodeOps::UninstallVpnServerAndSelf(r.ReadStringUTF8()); },
        WriteKeyInfo);
}

void ResetVpnServerConnectKey(uint8_t** data, int64_t* size) {
    Serve(
        "ResetVpnServerConnectKey", data, size,
        [](Reader& r) {
            std::string serverKey = r.ReadStringUTF8();
            bool isPublic = r.ReadBool();
            return nodeOps::ResetVpnServerConnectKey(serverKey, isPublic);
        },
        WriteKeyInfo);
}
