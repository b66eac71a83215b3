#include "kit/VmHealthNotice.h"

VmHealthNotice* VmHealthNotice::shared() {
    static VmHealthNotice* notice = new VmHealthNotice;  // lives as long as the process
    return notice;
}
