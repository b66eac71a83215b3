/* The core's exported table: the only way into libvelmora_core.so.
 *
 * Every operation except CreatDb takes the address of the caller's block
 * pointer (NULL before the first write) and of its size. The caller writes the
 * arguments into the block, the core reads them, writes the result over them
 * from the start and may replace both pointer and size. Blocks are allocated
 * with malloc/realloc; the caller frees the one it gets back with free().
 * A call made while CreatDb runs waits for it to finish. */
#ifndef VELMORA_CORE_EXPORTS_H
#define VELMORA_CORE_EXPORTS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VELMORA_CORE_API __attribute__((visibility("default")))

/* The 32 operations that exchange a block, in the order of the table. */
#define VELMORA_CORE_BLOCK_OPERATIONS(X)     \
    X(AddServer)                             \
    X(RenameNode)                            \
    X(SelectNode)                            \
    X(GetSelectedNode)                       \
    X(DeleteNodeByKeyAndAutoSelect)          \
    X(GetNodeList)                           \
    X(RefreshVpnServer_NotAllowInMainThread) \
    X(GetVmServerConnectKey)                 \
    X(ChangePermission)                      \
    X(UninstallVpnServerAndSelf)             \
    X(GetInstallWatchdogShellCommand)        \
    X(ResetVpnServerConnectKey)              \
    X(ServerNeedAutoUpdate)                  \
    X(ServerChangeAutoUpdate)                \
    X(NeedUpdateForVersion)                  \
    X(DontUpdateForVerion)                   \
    X(CheckTimeZoneValid)                    \
    X(GetEocLink)                            \
    X(GetHelpLink)                           \
    X(GetFeedbackLink)                       \
    X(GetFaceBookLink)                       \
    X(GetTwitterLink)                        \
    X(GetRedditLink)                         \
    X(GetGithubLink)                         \
    X(GetPrivacyLink)                        \
    X(GetTermsOfUseLink)                     \
    X(GetLicenseLink)                        \
    X(GetServerLicensesWebsiteUrl)           \
    X(GetDownloadUrl)                        \
    X(CheckUpdate)                           \
    X(UnzipFileToPath)                       \
    X(GetCommidId)

/* Added: node backups.
 * ExportNodes (background): arguments: the backup file's path, the
 *   passphrase (text, at least 10 characters); result: ExportNodesInfo.
 *   Writes every stored node, sealed under the passphrase, into a new file
 *   readable by its owner only (docs/backup-file-format.md).
 * ImportNodes (background): arguments: the backup file's path, the
 *   passphrase; result: ImportNodesInfo. Merges the backup's nodes into the
 *   store, all or nothing: a node whose server key is stored is skipped, a
 *   name in use gets the next free "name (2)", the selection is kept.
 * Both wipe the passphrase from the block once they have read it. */
#define VELMORA_CORE_BACKUP_OPERATIONS(X) \
    X(ExportNodes)                        \
    X(ImportNodes)

/* Added: install over SSH, one session at a time per id:
 *   SshInstallBegin   () -> int id of a new session
 *   SshInstallRun     (int id, SshInstallRequest) -> SshInstallResult; talks to
 *                     the server for up to the time limit: background only
 *   SshInstallPoll    (int id) -> SshInstallProgress: the stage and the output
 *                     lines since the last poll; main thread allowed
 *   SshInstallCancel  (int id) -> nothing; ends the run within a second
 * The records' fields are listed in BridgeRecords.h. The request's password is
 * wiped from the block once read. */
#define VELMORA_CORE_SSH_INSTALL_OPERATIONS(X) \
    X(SshInstallBegin)                         \
    X(SshInstallRun)                           \
    X(SshInstallPoll)                          \
    X(SshInstallCancel)

/* Additions beyond the table above, with the same block rules.
 * GetNodeStoreVersion: no arguments; a text that changes whenever a write
 * lands in the node database, from this process or another one.
 * Health checks of every stored node:
 * StartHealthRound starts checking every stored node in the background and
 *   answers at once (flag: started; off when a round runs already).
 * HealthRoundRunning answers whether a round runs (flag).
 * WaitHealthRound blocks until no round runs (background only).
 * StopHealthRound gives up the round in flight; nothing more of it is stored.
 * GetNodeHealthList gives a count, then one NodeHealthInfo per stored node in
 *   store order.
 * GetHealthCheckMinutes gives the minutes between automatic rounds (an
 *   integer; 0: off); SetHealthCheckMinutes takes them and gives a message
 *   text (empty on success). */
#define VELMORA_CORE_ADDED_OPERATIONS(X)   \
    X(GetNodeStoreVersion)                 \
    VELMORA_CORE_SSH_INSTALL_OPERATIONS(X) \
    VELMORA_CORE_BACKUP_OPERATIONS(X)      \
    X(StartHealthRound)                    \
    X(HealthRoundRunning)                  \
    X(WaitHealthRound)                     \
    X(StopHealthRound)                     \
    X(GetNodeHealthList)                   \
    X(GetHealthCheckMinutes)               \
    X(SetHealthCheckMinutes)

/* Opens the node database; the window layer calls it once at start. */
VELMORA_CORE_API void CreatDb(void);

#define VELMORA_CORE_DECLARE_BLOCK_OPERATION(name) \
    VELMORA_CORE_API void name(uint8_t** data, int64_t* size);
VELMORA_CORE_BLOCK_OPERATIONS(VELMORA_CORE_DECLARE_BLOCK_OPERATION)
VELMORA_CORE_ADDED_OPERATIONS(VELMORA_CORE_DECLARE_BLOCK_OPERATION)
#undef VELMORA_CORE_DECLARE_BLOCK_OPERATION

/* The handler shows the disk-storage alert's message and returns once the
 * user has closed it; the core then ends the process. NULL unregisters. */
VELMORA_CORE_API void SetDiskAlertHandler(void (*handler)(const char* message));

#ifdef __cplusplus
}
#endif

#endif /* VELMORA_CORE_EXPORTS_H */
