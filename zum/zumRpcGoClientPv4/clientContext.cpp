#include "zumRpcGoClientPv4/zumRpcGoClientPv4.h"

namespace zumRpcGoClientPv4 {

void ClientContext::AddCloseHook(std::function<void()> hook) {
    {
        std::lock_guard lock(mu_);
        if (!closed_) {
            hooks_.push_back(std::move(hook));
            return;
        }
    }
    hook();
}

void ClientContext::Close() {
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard lock(mu_);
        if (closed_) return;
        closed_ = true;
        hooks.swap(hooks_);
    }
    // Outside the lock: a hook may block briefly or add further hooks.
    for (auto& hook : hooks)
        hook();
}

bool ClientContext::IsClosed() const {
    std::lock_guard lock(mu_);
    return closed_;
}

}  // namespace zumRpcGoClientPv4
