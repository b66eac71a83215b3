// File helpers with fixed permission rules. Must... throw zumErr::Error with
// the platform's error text; the others return an error value.
#pragma once

#include <sys/types.h>
#include <string>
#include <string_view>
#include <vector>

#include "zumErr/zumErr.h"

namespace zumFile {

std::string MustReadFile(const std::string& path);
// Creates with mode 0777 before the file-creation mask, truncates an existing file.
void MustWriteFile(const std::string& path, std::string_view content);
void MustWriteFileWithMkdir(const std::string& path, std::string_view content);
// Removes a file or a whole folder tree; a missing path is no error.
void MustDelete(const std::string& path);
bool ErrorIsFileNotFound(const zumErr::Error& e);
// "operation not permitted" counts as success when the bits are already right.
zumErr::Err Chmod(const std::string& path, mode_t mode);
void MustChmod(const std::string& path, mode_t mode);
// Creates the folder and its missing parents, each new one chmod-ed to 0777.
void MustMkdir777(const std::string& path);
void MustMkdirForFile777(const std::string& filePath);
std::string MustGetFullPath(const std::string& path);

// Replaces path with content so that a reader (or the next start after a
// crash) sees the old file or the new one, never a part: a temporary beside
// it ("<name>.tmp-XXXXXX", created with `mode`), synced, renamed over path,
// then the folder synced. The folder must exist. Temporaries of the same name
// older than a minute, left by writers that were killed, are removed. Errors
// read "<op> <path>: <reason>".
zumErr::Err WriteFileAtomic(const std::string& path, std::string_view content, mode_t mode);

bool IsInSlice(const std::vector<std::string>& list, std::string_view text);
// Without the ASCII white space (space, tab, line breaks, vertical tab, form feed) at both ends.
std::string_view TrimAsciiSpace(std::string_view text);

// The user's configuration folder: $XDG_CONFIG_HOME when it is absolute (a
// relative one is invalid by the XDG rules), else $HOME/.config; empty when
// neither is usable.
std::string UserConfigFolder();

// Lexical clean of a slash path: "." and ".." resolved, repeated slashes folded.
std::string CleanPath(std::string_view path);
std::string Dir(std::string_view path);

}  // namespace zumFile
