#include "sshInstall/knownHosts.h"

#include <memory>

#include "sshInstall/sshInstall.h"
#include "zumFile/zumFile.h"

namespace sshInstall {
namespace {

struct KeyFree {
    void operator()(ssh_key key) const { ssh_key_free(key); }
};
using UniqueKey = std::unique_ptr<ssh_key_struct, KeyFree>;

std::string Sha256Fingerprint(ssh_key key) {
    unsigned char* hash = nullptr;
    size_t length = 0;
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) != SSH_OK) return {};
    char* text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
    ssh_clean_pubkey_hash(&hash);
    if (text == nullptr) return {};
    std::string fingerprint = text;
    ssh_string_free_char(text);
    return fingerprint;
}

}  // namespace

std::string KnownHostsPath() {
    const std::string base = zumFile::UserConfigFolder();
    return base.empty() ? "" : base + "/VelmoraServer/known_hosts";
}

HostKeySeen CheckHostKey(ssh_session session) {
    HostKeySeen seen;
    ssh_key raw = nullptr;
    if (ssh_get_server_publickey(session, &raw) != SSH_OK || raw == nullptr) {
        seen.Error = ssh_get_error(session);
        return seen;
    }
    UniqueKey key(raw);
    const char* type = ssh_key_type_to_char(ssh_key_type(key.get()));
    seen.Type = type ? type : "unknown";
    seen.Fingerprint = Sha256Fingerprint(key.get());
    if (seen.Fingerprint.empty()) {
        seen.Error = "the host key's fingerprint cannot be computed";
        return seen;
    }
    switch (ssh_session_is_known_server(session)) {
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
            seen.Error = ssh_get_error(session);
            break;
    }
    return seen;
}

std::string TrustHostKey(ssh_session session) {
    if (ssh_session_update_known_hosts(session) != SSH_OK) return ssh_get_error(session);
    return {};
}

}  // namespace sshInstall
