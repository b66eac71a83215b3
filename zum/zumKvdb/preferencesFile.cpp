/*
 * Turns the preferences map into a JSON file and back. JSON and file errors come back as returned
 * errors, so callers need no try block for them. Reading fills values only from a fully checked
 * document; writing encodes the whole map before it touches any folder or file.
 */
#include "zumKvdb/preferencesFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <nlohmann/json.hpp>

#include "zumFile/zumFile.h"

namespace zumKvdb::detail {
namespace {

zumErr::Error PathError(const std::string& op, const std::string& path, int err) {
    return zumErr::SysError("[zumKvdb] " + op + " " + path, err);
}

zumErr::Err MkdirAll0700(const std::string& dir) {
    // Ends the recursion at the root, the current folder or an empty path.
    if (dir.empty() || dir == "/" || dir == ".") return std::nullopt;
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode) ? zumErr::Err() : PathError("mkdir", dir, ENOTDIR);
    }
    // Parents come first: for /a/b/c with only /a present, the calls climb to /a, then make /a/b
    // and /a/b/c.
    if (auto err = MkdirAll0700(zumFile::Dir(dir))) return err;
    // EEXIST is accepted because another process may create the folder between stat and mkdir.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return PathError("mkdir", dir, errno);
    return std::nullopt;
}

}  // namespace

zumErr::Err ReadPreferencesFile(const std::string& path, TextMap& values) {
    std::string text;
    try {
        text = zumFile::MustReadFile(path);
    } catch (const zumErr::Error& e) {
        if (zumFile::ErrorIsFileNotFound(e)) {
            values.clear();
            return std::nullopt;
        }
        return e;
    }
    try {
        auto json = nlohmann::json::parse(text);
        if (!json.is_object()) return zumErr::Error("[zumKvdb] preferences are not a JSON object");
        // Filled aside, so a value that is not a text leaves the caller's map as it was.
        TextMap parsed;
        for (auto& [k, v] : json.items()) {
            if (!v.is_string()) {
                return zumErr::Error("[zumKvdb] preference " + k + " is not a text");
            }
            parsed.emplace(k, v.get<std::string>());
        }
        values = std::move(parsed);
        return std::nullopt;
    } catch (const nlohmann::json::exception& e) {
        return zumErr::Error(std::string("[zumKvdb] ") + e.what());
    }
}

zumErr::Err WritePreferencesFile(const std::string& path, const TextMap& values) {
    std::string text;
    try {
        // dump throws on a text that is not valid UTF-8, and the old file then stays in place.
        text = nlohmann::json(values).dump(2) + "\n";
    } catch (const nlohmann::json::exception& e) {
        return zumErr::Error(std::string("[zumKvdb] ") + e.what());
    }
    if (auto err = MkdirAll0700(zumFile::Dir(path))) return err;
    if (auto err = zumFile::WriteFileAtomic(path, text, 0600)) {
        // Adds the prefix but passes the system error number on.
        return zumErr::Error("[zumKvdb] " + err->Text(), err->SysErrno());
    }
    return std::nullopt;
}

}  // namespace zumKvdb::detail
