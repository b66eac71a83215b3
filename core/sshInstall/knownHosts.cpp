/*
 * Compares the host key shown by a connected session's server with the trusted ones, and adds it
 * on request. CheckHostKey fills in type and fingerprint before it asks libssh for the verdict, so
 * an unknown or changed key comes with both. TrustHostKey takes no key: it stores the one the
 * given session saw, so it has to be called on the session that was checked.
 */
#include "sshInstall/knownHosts.h"

#include <memory>

#include "sshInstall/sshInstall.h"
#include "zumFile/zumFile.h"

namespace sshInstall {
namespace {

std::string Sha256Fingerprint(const SshLibrary& lib, ssh_key key) {
    unsigned char* hash = nullptr;
    size_t length = 0;
    if (lib.ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) != SSH_OK)
        return {};
    char* text = lib.ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
    // The text is an allocation of its own, so the hash can go now, before the null check that may
    // return early.
    lib.ssh_clean_pubkey_hash(&hash);
    if (text == nullptr) return {};
    std::string fingerprint = text;
    lib.ssh_string_free_char(text);
    return fingerprint;
}

}  // namespace

std::string KnownHostsPath() {
    const std::string base = zumFile::UserConfigFolder();
    // Without this test an empty base would give a path at the root of the file system.
    return base.empty() ? "" : base + "/VelmoraServer/known_hosts";
}

HostKeySeen CheckHostKey(const SshLibrary& lib, ssh_session session) {
    HostKeySeen seen;
    ssh_key raw = nullptr;
    if (lib.ssh_get_server_publickey(session, &raw) != SSH_OK || raw == nullptr) {
        // Is still has its initial kError, so an early return reads as a failure and not as an
        // unknown host.
        seen.Error = lib.ssh_get_error(session);
        return seen;
    }
    UniqueKey key(raw, lib.ssh_key_free);
    const char* type = lib.ssh_key_type_to_char(lib.ssh_key_type(key.get()));
    seen.Type = type ? type : "unknown";
    seen.Fingerprint = Sha256Fingerprint(lib, key.get());
    if (seen.Fingerprint.empty()) {
        seen.Error = "the host key's fingerprint cannot be computed";
        return seen;
    }
    switch (lib.ssh_session_is_known_server(session)) {
        case SSH_KNOWN_HOSTS_OK:
            seen.Is = HostKeySeen::kKnown;
            break;
        case SSH_KNOWN_HOSTS_CHANGED:
        case SSH_KNOWN_HOSTS_OTHER:
            seen.Is = HostKeySeen::kChanged;
            break;
        case SSH_KNOWN_HOSTS_UNKNOWN:
        case SSH_KNOWN_HOSTS_NOT_FOUND:
            seen.Is = HostKeySeen::kUnknown;
            break;
        case SSH_KNOWN_HOSTS_ERROR:
            seen.Is = HostKeySeen::kError;
            seen.Error = lib.ssh_get_error(session);
            break;
    }
    return seen;
}

std::string TrustHostKey(const SshLibrary& lib, ssh_session session) {
    if (lib.ssh_session_update_known_hosts(session) != SSH_OK) return lib.ssh_get_error(session);
    return {};
}

}  // namespace sshInstall
