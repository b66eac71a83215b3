// The added entries of the install over SSH, called like the others.
#include <string.h>

#include "VelmoraSshInstall.h"
#include "bridgeCodec.h"
#include "velmoraCoreExports.h"

namespace vmBridge {

void WipeSecret(std::string& secret) noexcept {
    ::explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

int64_t SshInstallBegin() {
    CallBlock call;
    return call.Call(::SshInstallBegin).ReadInt();
}

SshInstallResult SshInstallRun(int64_t id, SshInstallRequest& request) {
    CallBlock call;
    // One allocation for the whole request, so no outgrown block with the
    // password is freed unwiped; the core wipes this one once it has read it.
    const size_t texts = request.Host.size() + request.User.size() + request.Method.size() +
                         request.Secret.size() + request.KeyFile.size() +
                         request.TrustedHostKey.size();
    call.Args().Reserve(texts + 256);
    call.Args().WriteInt(id);
    rsp::WriteRecord(call.Args(), request);
    WipeSecret(request.Secret);
    return rsp::ReadRecord<SshInstallResult>(call.Call(::SshInstallRun));
}

SshInstallProgress SshInstallPoll(int64_t id) {
    CallBlock call;
    call.Args().WriteInt(id);
    return rsp::ReadRecord<SshInstallProgress>(call.Call(::SshInstallPoll));
}

void SshInstallCancel(int64_t id) {
    CallBlock call;
    call.Args().WriteInt(id);
    call.Call(::SshInstallCancel);
}

}  // namespace vmBridge
