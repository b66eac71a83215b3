#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <utility>

#include "zumFile/zumFile.h"
#include "zumLog/zumLog.h"
#include "zumSqlite3/dbState.h"

namespace zumSqlite3 {
namespace {

// The raw key is the first 32 bytes of SHA3-512 of the string, as 64 hex characters.
std::string MustKeyHex(std::string_view psk) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(psk.data(), psk.size(), digest, &len, EVP_sha3_512(), nullptr) != 1 ||
        len != 64) {
        throw zumErr::Error("[zumSqlite3] sha3-512 failed");
    }
    return HexEncode(std::string_view(reinterpret_cast<const char*>(digest), len)).substr(0, 64);
}

// Fills in the modes; the path becomes absolute.
void MustSettle(NewDbRequest& req) {
    // An in-memory or empty path stays as it is; turning it into an absolute path would make it
    // name a real location.
    if (!req.FilePath.empty() && !req.UsingMemory) {
        req.FilePath = zumFile::MustGetFullPath(req.FilePath);
    }
    // The flags overwrite a JournalMode or Synchronous set by the caller. The defaults further
    // down fill only what is still empty, so "WAL" with no Synchronous ends as WAL and FULL.
    if (req.HighPerformanceModeWithDataLoss) {
        req.JournalMode = "OFF";
        req.Synchronous = "OFF";
    } else if (req.UsingWALFull) {
        req.JournalMode = "WAL";
        req.Synchronous = "FULL";
    }
    if (req.JournalMode.empty()) req.JournalMode = "DELETE";
    if (!zumFile::IsInSlice({"OFF", "WAL", "DELETE"}, req.JournalMode)) {
        throw zumErr::Error("[zumSqlite3] unknow JournalMode " + req.JournalMode);
    }
    if (req.Synchronous.empty()) req.Synchronous = "FULL";
    if (!zumFile::IsInSlice({"OFF", "FULL", "NORMAL"}, req.Synchronous)) {
        throw zumErr::Error("[zumSqlite3] unknow Synchronous " + req.Synchronous);
    }
}

}  // namespace

bool FileBacked(const NewDbRequest& req) {
    return !req.UsingMemory && !req.FilePath.empty();
}

// Expects settled modes. The key comes first because SQLCipher needs it before anything touches
// the file. DELETE and FULL produce no statement, being the engine's own defaults.
std::vector<std::string> MustSettingPragmas(const NewDbRequest& req) {
    std::vector<std::string> pragmas;
    if (!req.EncryptPskString.empty()) {
        pragmas.push_back("PRAGMA key = \"x'" + MustKeyHex(req.EncryptPskString) + "'\"");
        pragmas.push_back("PRAGMA cipher_page_size = 4096");
    }
    if (req.JournalMode != "DELETE") pragmas.push_back("PRAGMA journal_mode=" + req.JournalMode);
    if (req.Synchronous != "FULL") pragmas.push_back("PRAGMA synchronous=" + req.Synchronous);
    if (req.CacheSizeKiB > 0) {
        pragmas.push_back("PRAGMA cache_size = -" + std::to_string(req.CacheSizeKiB));
    }
    return pragmas;
}

bool IsErrorDatabaseCorrupt(std::string_view errText) {
    static const char* const kMarks[] = {
        "file is not a database",           "file is encrypted or is not a database",
        "database disk image is malformed", "unsupported file format",
        "malformed database schema",
    };
    for (const char* mark : kMarks) {
        if (errText.find(mark) != std::string_view::npos) return true;
    }
    // Both parts must match, so a missing column in a table without the zum_ prefix stays an
    // ordinary error.
    return errText.find("has no column named") != std::string_view::npos &&
           errText.find("zum_") != std::string_view::npos;
}

std::string DeleteSqliteDbFileByPath(const std::string& path) {
    for (const char* suffix : {"", "-shm", "-wal", "-journal"}) {
        std::string one = path + suffix;
        // A missing file counts as deleted. Any other failure ends the loop, leaving the remaining
        // suffixes untouched.
        if (::unlink(one.c_str()) != 0 && errno != ENOENT) {
            return zumErr::SysError("remove " + one, errno).Text();
        }
    }
    return "";
}

Db::Db(std::unique_ptr<State> state) : s_(std::move(state)) {}

Db::~Db() {
    // There is no connection when MustInit threw before installing one.
    if (auto conn = s_->CurrentConn()) sqlite3::Close(*conn);
}

const NewDbRequest& Db::Request() const {
    return s_->req;
}

std::unique_ptr<Db> MustNewDb(NewDbRequest req) {
    auto state = std::make_unique<Db::State>();
    MustSettle(req);
    state->req = std::move(req);
    // The Db owns the state before MustInit runs, so a throw from there or from the migration
    // still closes the connection through ~Db.
    std::unique_ptr<Db> db(new Db(std::move(state)));
    db->s_->MustInit();
    if (!db->s_->req.SkipBcCheck) MustMigrateLegacyTables(*db, *db->s_);
    return db;
}

// The returned copy keeps the Conn object alive after a swap; once that Conn is closed, Query on
// it gives an error text.
std::shared_ptr<sqlite3::Conn> Db::State::CurrentConn() {
    std::lock_guard lock(connMu);
    return conn;
}

void Db::State::ReplaceConn(std::shared_ptr<sqlite3::Conn> next) {
    std::shared_ptr<sqlite3::Conn> previous;
    {
        std::lock_guard lock(connMu);
        previous = std::exchange(conn, std::move(next));
    }
    // Closed after connMu is released, because Close may wait for a running statement and
    // CurrentConn would block with it.
    if (previous) sqlite3::Close(*previous);
}

void Db::State::MustInit() {
    {
        std::lock_guard lock(initLevelMu);
        // initLevel is an allowance: starting from 3, two nested calls bring it to 1, and a third
        // reaches 0, puts its unit back and throws.
        if (--initLevel <= 0) {
            ++initLevel;
            throw zumErr::Error("[mustInitDbL1] too many init db");
        }
    }
    // The level counts initialisations in progress, nested ones included.
    struct LevelBack {
        State& s;
        ~LevelBack() {
            std::lock_guard lock(s.initLevelMu);
            ++s.initLevel;
        }
    } levelBack{*this};

    // The engine creates a missing file but not its missing folders.
    if (FileBacked(req)) zumFile::MustMkdirForFile777(req.FilePath);
    sqlite3::NewDbResp opened = sqlite3::NewDb(req.UsingMemory, req.FilePath, 0);
    if (!opened.Err.empty()) throw zumErr::Error("xsea553z38 " + opened.Err);
    ReplaceConn(opened.Connection);

    // A half-configured connection is not left behind.
    struct CloseOnThrow {
        State& s;
        // Comparing with the count at entry detects a throw from this call even when MustInit
        // itself runs during another unwinding.
        int exceptions = std::uncaught_exceptions();
        ~CloseOnThrow() {
            if (std::uncaught_exceptions() > exceptions) {
                if (auto c = s.CurrentConn()) sqlite3::Close(*c);
            }
        }
    } closeOnThrow{*this};

    for (const std::string& pragma : MustSettingPragmas(req)) {
        if (std::string err = Exec(pragma); !err.empty()) throw zumErr::Error(err);
    }
}

// True means the caller may retry, false that the error stands. The callback runs even if wiping
// is off. Suppose two threads fail on connection A: the first wipes and installs B, the second
// then finds B instead of A and returns true without wiping.
bool Db::State::HandleCorrupt(const std::string& err, const std::shared_ptr<sqlite3::Conn>& used) {
    if (!IsErrorDatabaseCorrupt(err)) return false;
    if (req.DatabaseCorruptCallback) req.DatabaseCorruptCallback();
    if (!req.EmptyDatabaseIfDatabaseCorrupt) return false;

    std::lock_guard wipe(wipeMu);
    // Threads that hit the same damage wipe once; the rest retry on the new database.
    if (CurrentConn() != used) return true;
    zumLog::Log("erorr", "[zumSqlite3.isEmptyDatabaseWhenCorrupt]",
                "DatabaseCorrupt and emtry database now.", req.FilePath, err);
    // Closed before the delete, since an open connection would go on using the unlinked file.
    if (auto c = CurrentConn()) sqlite3::Close(*c);
    if (FileBacked(req)) {
        if (std::string delErr = DeleteSqliteDbFileByPath(req.FilePath); !delErr.empty()) {
            throw zumErr::Error(delErr);
        }
    }
    MustInit();
    return true;
}

}  // namespace zumSqlite3
