// The sessions by id, for callers on the other side of the exported table.
#include <map>
#include <memory>
#include <mutex>

#include "sshInstall/installMessages.h"
#include "sshInstall/installRun.h"
#include "sshInstall/installSession.h"
#include "sshInstall/sshInstall.h"

namespace sshInstall {
namespace {

std::mutex tableMu;  // leaf lock: never held while a session's lock is taken
std::map<int64_t, std::shared_ptr<Session>> sessions;  // guarded by tableMu
int64_t lastId = 0;                                    // guarded by tableMu

std::shared_ptr<Session> Find(int64_t id) {
    std::lock_guard lock(tableMu);
    auto it = sessions.find(id);
    return it == sessions.end() ? nullptr : it->second;
}

void Forget(int64_t id) {
    std::lock_guard lock(tableMu);
    sessions.erase(id);
}

}  // namespace

int64_t Begin() {
    auto session = std::make_shared<Session>();
    std::lock_guard lock(tableMu);
    sessions.emplace(++lastId, std::move(session));
    return lastId;
}

Result Run(int64_t id, Request request) {
    std::shared_ptr<Session> session = Find(id);
    if (!session || !session->Start()) {
        request.Secret.Wipe();
        return Failure(Outcome::Cancelled, texts::Cancelled());
    }
    Result result = RunInstall(*session, std::move(request));
    if (session->End()) Forget(id);
    return result;
}

Progress Poll(int64_t id) {
    std::shared_ptr<Session> session = Find(id);
    if (!session) {
        Progress gone;
        gone.CurrentStage = Stage::Done;
        gone.Finished = true;
        return gone;
    }
    Progress progress = session->TakeProgress();
    if (progress.Finished) Forget(id);
    return progress;
}

void Cancel(int64_t id) {
    std::shared_ptr<Session> session = Find(id);
    if (session && session->Cancel()) Forget(id);
}

}  // namespace sshInstall
