/*
 * Resolves the module's factory function and wraps each object it makes in a unique_ptr that the
 * caller owns.
 */
#include "kit/VmModuleLoader.h"
#include "update/UpdateTransfer.h"

namespace {

using CreateTransfer = UpdateTransfer* (*)();

// Main thread only.
CreateTransfer loadedCreate() {
    // The static's initialiser runs once per process, so the outcome of the first attempt stays: a
    // failed load warns once and isn't retried.
    static const CreateTransfer create = [] {
        QFunctionPointer found = nullptr;
        if (!loadVelmoraModule(
                QStringLiteral("velmoraUpdateTransfer"),
                velmoraModuleFolders(QStringLiteral(VELMORA_UPDATE_TRANSFER_MODULE_DIR)),
                {{"velmoraCreateUpdateTransfer", &found}})) {
            qWarning("velmora: the update download module could not be loaded");
        }
        return reinterpret_cast<CreateTransfer>(found);
    }();
    return create;
}

}  // namespace

std::unique_ptr<UpdateTransfer> createUpdateTransfer() {
    const CreateTransfer create = loadedCreate();
    return std::unique_ptr<UpdateTransfer>(create ? create() : nullptr);
}
