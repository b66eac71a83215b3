/*
 * Finds a loadable library in an ordered list of folders and accepts it only when every named
 * function resolves.
 */
#include "kit/VmModuleLoader.h"

#include <QCoreApplication>

QStringList velmoraModuleFolders(const QString& buildFolder) {
    const QString programDir = QCoreApplication::applicationDirPath();
    return {programDir, programDir + QStringLiteral("/../lib/velmora"), buildFolder};
}

bool loadVelmoraModule(const QString& baseName, const QStringList& folders,
                       std::initializer_list<std::pair<const char*, QFunctionPointer*>> functions) {
    for (const QString& folder : folders) {
        // QLibrary never unloads on its own: what is loaded here stays.
        QLibrary library(folder + QLatin1Char('/') + baseName);
        if (!library.load()) continue;
        bool complete = true;
        for (const auto& [name, address] : functions) {
            *address = library.resolve(name);
            complete = complete && *address;
        }
        if (complete) return true;
        // The addresses found so far point into a library about to be unloaded, so they are
        // cleared before the next folder is tried or false is returned.
        for (const auto& [name, address] : functions)
            *address = nullptr;
        library.unload();
    }
    return false;
}
