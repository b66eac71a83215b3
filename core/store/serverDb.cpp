#include "store/serverDb.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "store/diskAlert.h"
#include "store/store.h"
#include "vmGetMacPath/vmGetMacPath.h"
#include "zumFile/uniqueFd.h"
#include "zumFile/zumFile.h"

namespace store {
namespace {

// The file holds every node's pre-shared key in clear, so what the store
// creates is readable by the owner only.
constexpr mode_t kOwnerOnlyFolder = 0700;
constexpr mode_t kOwnerOnlyFile = 0600;

// The open lock (third in the lock order of coreLocks.h): serialises opening.
std::mutex openMu;
// Set once and never destroyed: background calls may still use the store
// while the process ends.
std::atomic<zumSqlite3::Db*> serverDb{nullptr};

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the folder and its missing parents, each new one owner-only.
void MustMkdirOwnerOnly(const std::string& path) {
    std::string clean = zumFile::CleanPath(path);
    if (IsFolder(clean)) return;
    std::string parent = zumFile::Dir(clean);
    if (parent != clean) MustMkdirOwnerOnly(parent);
    if (::mkdir(clean.c_str(), kOwnerOnlyFolder) != 0) {
        int err = errno;
        if (IsFolder(clean)) return;  // made by someone else meanwhile
        throw zumErr::SysError("mkdir " + clean, err);
    }
    zumFile::MustChmod(clean, kOwnerOnlyFolder);
}

// The engine gives -wal and -shm the mode of the database file, so the file
// exists with its mode before the engine first opens it.
void MustPrepareOwnerOnlyFiles(const std::string& appData, const std::string& dbPath) {
    std::string dbFolder = zumFile::Dir(dbPath);
    MustMkdirOwnerOnly(dbFolder);
    // Folders of our own that an earlier version may have left open to others.
    for (std::string folder = dbFolder; folder.size() > appData.size() && folder != "/";
         folder = zumFile::Dir(folder)) {
        zumFile::MustChmod(folder, kOwnerOnlyFolder);
    }
    // Created with its mode and closed at once: the engine opens it later.
    if (!zumFile::UniqueFd(::open(dbPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, kOwnerOnlyFile))
             .Valid()) {
        throw zumErr::SysError("open " + dbPath, errno);
    }
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::string file = dbPath + suffix;
        if (::access(file.c_str(), F_OK) == 0) zumFile::MustChmod(file, kOwnerOnlyFile);
    }
}

}  // namespace

std::string MustGetServerDbPath() {
    return zumFile::CleanPath(vmGetMacPath::MustGetAppSupportPath() + "/VelmoraServer/DB/vm.db");
}

void InitServerDb() {
    if (serverDb.load(std::memory_order_acquire)) return;
    zumErr::Err err;
    {
        CoreLock lock(openMu);
        if (serverDb.load(std::memory_order_acquire)) return;
        err = zumErr::PanicToError([] {
            std::string appData = zumFile::CleanPath(vmGetMacPath::MustGetAppSupportPath());
            std::string path = MustGetServerDbPath();
            MustPrepareOwnerOnlyFiles(appData, path);
            zumSqlite3::NewDbRequest req;
            req.FilePath = path;
            req.UsingWALFull = true;
            // Every listing reads the whole node table: in the engine's 2 MiB
            // it stops fitting at about 4,000 nodes, and each listing then
            // reads every page from the file again (twice the cost per node
            // at 10,000). 32 MiB hold some 50,000 nodes.
            req.CacheSizeKiB = 32 * 1024;
            serverDb.store(zumSqlite3::MustNewDb(req).release(), std::memory_order_release);
        });
    }
    // Threads that waited for the lock try again and fail alike.
    if (err) showScriptAlertMsg(err->Text());
}

zumSqlite3::Db* ServerDb() {
    InitServerDb();
    return serverDb.load(std::memory_order_acquire);
}

void ResetServerDbForTest() {
    CoreLock lock(openMu);
    delete serverDb.exchange(nullptr);
}

}  // namespace store
