// The program's loadable modules (web view, release notes, video), which keep heavy Qt
// libraries out of the launch.
#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

// Where a module is looked for, in order: beside the program (the update bundle), in
// lib/velmora/ beside its bin/ (a system install), then `buildFolder`, where the build puts it.
QStringList velmoraModuleFolders(const QString& buildFolder);

// Loads `baseName` from the first folder that has it with every named function and fills in
// their addresses; the module then stays loaded for the rest of the run. False, with nothing
// filled in, when no folder has it.
bool loadVelmoraModule(const QString& baseName, const QStringList& folders,
                       std::initializer_list<std::pair<const char*, QFunctionPointer*>> functions);
