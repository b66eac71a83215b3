// Added entries: the install over SSH. Begin, Poll and Cancel only touch the
// session table and may be called on the window's main thread; Run talks to
// the server for up to the install's time limit and must run in the background.
#include <string>

#include "exports/exportCall.h"
#include "exports/velmoraCoreExports.h"
#include "sshInstall/sshInstall.h"
#include "zumRspLib/zumRspLib.h"

namespace {

using velmoraExports::Serve;
using velmoraExports::ServeNothing;
using zumRspLib::Reader;
using zumRspLib::Writer;

struct SessionId {
    int64_t Id = 0;
};

// What the entries hand back when their core function threw; found by
// argument-dependent lookup from Serve. Session 0 is never given out, so a Run
// or Poll of it ends at once.
SessionId FailedResult(std::type_identity<SessionId>, const std::string&) {
    return {};
}

void WipeString(std::string& text) {
    sshInstall::WipeBytes(text.data(), text.size());
    text.clear();
}

bool ReadMethod(const std::string& name, sshInstall::AuthMethod& method) {
    if (name == "password")
        method = sshInstall::AuthMethod::Password;
    else if (name == "keyFile")
        method = sshInstall::AuthMethod::KeyFile;
    else if (name == "agent")
        method = sshInstall::AuthMethod::Agent;
    else
        return false;
    return true;
}

rsp::SshInstallResult ToRecord(const sshInstall::Result& result) {
    rsp::SshInstallResult record;
    record.Outcome = std::string(sshInstall::OutcomeName(result.Kind));
    record.Message = result.Message;
    record.ServerKey = result.ServerKey;
    record.HostKeyType = result.HostKeyType;
    record.HostKeyFingerprint = result.HostKeyFingerprint;
    record.ExitStatus = result.ExitStatus;
    record.networkError = result.NetworkError;
    return record;
}

// The caller's block holds the password: it is wiped as soon as the request
// was read (or failed to read), before the install starts. The record is built
// in place, so no moved-from copy of the password is left behind.
rsp::SshInstallRequest ReadRequestAndWipe(Reader& r, uint8_t* data, int64_t size) {
    try {
        rsp::SshInstallRequest record = rsp::ReadRecord<rsp::SshInstallRequest>(r);
        sshInstall::WipeBytes(data, size_t(size));
        return record;
    } catch (...) {
        sshInstall::WipeBytes(data, size_t(size));
        throw;
    }
}

// The secret is copied into the request and wiped from the record at once.
rsp::SshInstallResult RunRequest(int64_t id, rsp::SshInstallRequest& record) {
    sshInstall::Request request;
    request.Secret = sshInstall::SecretText(record.Secret);
    WipeString(record.Secret);
    if (!ReadMethod(record.Method, request.Method)) {
        sshInstall::Cancel(id);
        rsp::SshInstallResult refused;
        refused.Outcome = std::string(sshInstall::OutcomeName(sshInstall::Outcome::InvalidRequest));
        refused.Message = "Choose how to log in: a password, a key file or the SSH agent.";
        refused.ExitStatus = -1;
        return refused;
    }
    request.Host = std::move(record.Host);
    // Out of range stays out of range, so the core refuses it by its own check.
    request.Port = record.Port < 0 || record.Port > 65535 ? -1 : int(record.Port);
    request.User = std::move(record.User);
    request.KeyFile = std::move(record.KeyFile);
    request.TrustedHostKey = std::move(record.TrustedHostKey);
    request.TimeLimit = std::chrono::milliseconds(record.TimeLimitMs > 0 ? record.TimeLimitMs : 0);
    return ToRecord(sshInstall::Run(id, std::move(request)));
}

}  // namespace

namespace rsp {
// Found by argument-dependent lookup from Serve, like SessionId's.
SshInstallResult FailedResult(std::type_identity<SshInstallResult>, const std::string& text) {
    SshInstallResult result;
    result.Outcome = std::string(sshInstall::OutcomeName(sshInstall::Outcome::Cancelled));
    result.Message = text;
    result.ExitStatus = -1;
    return result;
}
SshInstallProgress FailedResult(std::type_identity<SshInstallProgress>, const std::string&) {
    // An unreadable poll ends the caller's polling rather than spinning.
    return {.Stage = std::string(sshInstall::StageName(sshInstall::Stage::Done)),
            .Output = "",
            .Finished = true};
}
}  // namespace rsp

void SshInstallBegin(uint8_t** data, int64_t* size) {
    Serve(
        "SshInstallBegin", data, size, [](Reader&) { return SessionId{sshInstall::Begin()}; },
        [](Writer& w, const SessionId& session) { w.WriteInt(session.Id); });
}

void SshInstallRun(uint8_t** data, int64_t* size) {
    Serve(
        "SshInstallRun", data, size,
        [&](Reader& r) {
            const int64_t id = r.ReadInt();
            rsp::SshInstallRequest record = ReadRequestAndWipe(r, *data, *size);
            return RunRequest(id, record);
        },
        [](Writer& w, const rsp::SshInstallResult& result) { rsp::WriteRecord(w, result); });
}

void SshInstallPoll(uint8_t** data, int64_t* size) {
    Serve(
        "SshInstallPoll", data, size,
        [](Reader& r) {
            const sshInstall::Progress progress = sshInstall::Poll(r.ReadInt());
            return rsp::SshInstallProgress{
                .Stage = std::string(sshInstall::StageName(progress.CurrentStage)),
                .Output = progress.Output,
                .Finished = progress.Finished};
        },
        [](Writer& w, const rsp::SshInstallProgress& progress) { rsp::WriteRecord(w, progress); });
}

void SshInstallCancel(uint8_t** data, int64_t* size) {
    ServeNothing("SshInstallCancel", data, size,
                 [](Reader& r) { sshInstall::Cancel(r.ReadInt()); });
}
