/*
 * Keeps one shared set of hooks, replaced whole: hooks left empty become empty.
 */
#include "shell/VmShellCore.h"

namespace {

VmShellCoreCalls& calls() {
    static VmShellCoreCalls hooks;
    return hooks;
}

}  // namespace

void setShellCoreCalls(VmShellCoreCalls hooks) {
    calls() = std::move(hooks);
}

const VmShellCoreCalls& shellCoreCalls() {
    return calls();
}
