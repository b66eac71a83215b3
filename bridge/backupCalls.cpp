#include "backupCalls.h"

#include "bridgeCodec.h"
#include "velmoraCoreExports.h"

namespace vmBridge {
namespace {

// The core wipes the passphrase from the block once it has read it.
template <class Result>
Result CallWithPathAndPassphrase(CoreEntry entry, const std::string& path,
                                 const std::string& passphrase) {
    CallBlock call;
    call.Args().WriteStringUTF8(path);
    call.Args().WriteStringUTF8(passphrase);
    return rsp::ReadRecord<Result>(call.Call(entry));
}

}  // namespace

ExportNodesInfo ExportNodes(const std::string& path, const std::string& passphrase) {
    return CallWithPathAndPassphrase<ExportNodesInfo>(::ExportNodes, path, passphrase);
}

ImportNodesInfo ImportNodes(const std::string& path, const std::string& passphrase) {
    return CallWithPathAndPassphrase<ImportNodesInfo>(::ImportNodes, path, passphrase);
}

}  // namespace vmBridge
