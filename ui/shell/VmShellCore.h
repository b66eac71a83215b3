// The core operations the shell calls, reached through hooks that main() fills from the
// bridge (tests fill them with fixtures). Main thread only.
#pragma once

#include <functional>
#include <string>

struct VmShellCoreCalls {
    // Opens or creates the node database; a failure ends the process inside the core.
    std::function<void()> CreatDb;
    // Whether GetSelectedNode returns a node (the node screen reads the node itself).
    std::function<bool()> hasSelectedNode;
    // Registers the window layer's disk-storage alert with the core.
    std::function<void(void (*handler)(const char* message))> SetDiskAlertHandler;
    // A text that changes whenever a write lands in the node database; runs on a worker.
    std::function<std::string()> nodeStoreVersion;
};

void setShellCoreCalls(VmShellCoreCalls calls);
const VmShellCoreCalls& shellCoreCalls();
