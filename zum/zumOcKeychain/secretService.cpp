/*
 * Reads and writes text items through libsecret's blocking calls, with one time limit around each
 * public lookup or store. Both first check that a bus can be reached and the library has opened,
 * then create a CallDeadline, whose watcher thread cancels the call when the limit passes. GLib
 * objects sit in unique_ptrs that free them through the same loaded table. Errors are collected
 * only to be freed: a failed lookup looks like a missing item, and a failed store goes unreported.
 */
#include "zumOcKeychain/secretService.h"

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "zumOcKeychain/secretLibrary.h"

namespace zumOcKeychain::detail {
namespace {

// Long enough to answer an unlock prompt of the desktop's keyring, short enough that a
// Secret Service that never answers cannot hold up the caller for D-Bus's 25 s per call.
constexpr std::chrono::seconds kCallLimit{15};

// DONT_MATCH_NAME makes lookups compare only service and account, whatever schema name an item was
// stored under. The null name ends the attribute list.
const SecretSchema* GenericSchema() {
    static const SecretSchema schema = {
        "org.freedesktop.Secret.Generic",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

// Only reached once the library has opened: every caller below is behind Available().
const SecretLibrary& Lib() {
    return *OpenSecretLibrary();
}

bool Available() {
    // The bus is checked first, so a machine without one never loads the library.
    return HasSessionBus() && OpenSecretLibrary() != nullptr;
}

struct HashTableFree {
    void operator()(GHashTable* t) const { Lib().hashTableUnref(t); }
};
struct SecretValueFree {
    void operator()(SecretValue* v) const { Lib().valueUnref(v); }
};
struct ErrorFree {
    void operator()(GError* e) const { Lib().errorFree(e); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableFree>;
using Value = std::unique_ptr<SecretValue, SecretValueFree>;

// The final nullptr ends the variable argument list; without it libsecret would read past the last
// pair.
Attributes BuildAttributes(const std::string& service, const std::string& account) {
    return Attributes(Lib().attributesBuild(GenericSchema(), "service", service.c_str(), "account",
                                            account.c_str(), nullptr));
}

// Cancels the calls made under it once kCallLimit has passed.
class CallDeadline {
  public:
    CallDeadline() : cancellable_(Lib().cancellableNew()) {
        // Started in the body, when mu_, cv_ and finished_ already exist, because the thread uses
        // them at once.
        watcher_ = std::thread([this] {
            std::unique_lock lock(mu_);
            // False means the limit passed with finished_ still unset. The predicate sends a
            // spurious wake-up back to waiting, and ends the wait at once if the flag was set
            // before it began.
            if (!cv_.wait_for(lock, kCallLimit, [this] { return finished_; })) {
                Lib().cancellableCancel(cancellable_);
            }
        });
    }
    ~CallDeadline() {
        {
            // Setting the flag under the lock keeps the notification from falling between the
            // watcher's check and its sleep.
            std::lock_guard lock(mu_);
            finished_ = true;
        }
        cv_.notify_one();
        // Joined before the unref below, since the watcher may still be cancelling cancellable_.
        watcher_.join();
        Lib().objectUnref(cancellable_);
    }
    CallDeadline(const CallDeadline&) = delete;
    CallDeadline& operator=(const CallDeadline&) = delete;

    GCancellable* Cancellable() const { return cancellable_; }

  private:
    GCancellable* cancellable_;
    std::mutex mu_;
    std::condition_variable cv_;
    bool finished_ = false;  // guarded by mu_
    std::thread watcher_;
};

std::optional<std::string> Lookup(const std::string& service, const std::string& account,
                                  GCancellable* cancellable) {
    GError* raw = nullptr;
    Attributes attrs = BuildAttributes(service, account);
    Value value(Lib().passwordLookupBinary(GenericSchema(), attrs.get(), cancellable, &raw));
    // Takes over the error before the early return, so that path frees it too. A null raw is fine:
    // unique_ptr does not call its deleter on null.
    std::unique_ptr<GError, ErrorFree> error(raw);
    if (!value) return std::nullopt;
    gsize length = 0;
    const gchar* data = Lib().valueGet(value.get(), &length);
    // Copies by length, so zero bytes inside the secret survive, and does so before value releases
    // the memory data points to.
    return std::string(data, length);
}

}  // namespace

bool HasSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    // Without the variable GLib looks for the per-user bus socket itself.
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (!runtimeDir || !*runtimeDir) return false;
    struct stat st;
    std::string socket = std::string(runtimeDir) + "/bus";
    // A plain file or directory of that name does not count as a bus.
    return ::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

std::optional<std::string> SecretLookup(const std::string& service, const std::string& account) {
    if (!Available()) return std::nullopt;
    CallDeadline deadline;
    return Lookup(service, account, deadline.Cancellable());
}

void SecretStore(const std::string& service, const std::string& account, const std::string& value) {
    if (!Available()) return;
    // One deadline spans the lookup and the store, so together they get kCallLimit, not twice
    // that.
    CallDeadline deadline;
    // The Secret Service replaces an item with the same attributes; ours keeps the first one.
    if (Lookup(service, account, deadline.Cancellable())) return;
    // A lookup cut off by the deadline also returns nullopt, so an empty result alone does not
    // show that the item is absent.
    if (Lib().cancellableIsCancelled(deadline.Cancellable())) return;
    Attributes attrs = BuildAttributes(service, account);
    Value secret(Lib().valueNew(value.data(), gssize(value.size()), "text/plain"));
    GError* raw = nullptr;
    // The service name doubles as the label of the item in the keyring.
    Lib().passwordStoreBinary(GenericSchema(), attrs.get(), SECRET_COLLECTION_DEFAULT,
                              service.c_str(), secret.get(), deadline.Cancellable(), &raw);
    std::unique_ptr<GError, ErrorFree> error(raw);
}

}  // namespace zumOcKeychain::detail
