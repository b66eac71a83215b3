// The disk-storage alert the core shows before it ends the process after a storage failure.
#pragma once

// Shows the message in a modal dialog on the main thread and returns when the user has
// closed it; called from another thread it blocks that thread until then.
void vmDiskAlertHandler(const char* message);
