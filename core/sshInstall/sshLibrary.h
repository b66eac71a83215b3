// libssh, opened on the first install over SSH instead of with the core: loaded at start,
// it and the Kerberos libraries it brings cost every launch about 2.5 ms and 1 MB, while
// most runs never install.
#pragma once

#include <libssh/callbacks.h>
#include <libssh/libssh.h>

#include <memory>
#include <string>

namespace sshInstall {

// Every libssh function the installer calls, each member named after its function.
// clang-format off
#define VELMORA_SSH_FUNCTIONS(X) \
    X(ssh_new) \
    X(ssh_free) \
    X(ssh_options_set) \
    X(ssh_connect) \
    X(ssh_disconnect) \
    X(ssh_get_error) \
    X(ssh_set_blocking) \
    X(ssh_get_server_publickey) \
    X(ssh_session_is_known_server) \
    X(ssh_session_update_known_hosts) \
    X(ssh_key_free) \
    X(ssh_key_type) \
    X(ssh_key_type_to_char) \
    X(ssh_get_publickey_hash) \
    X(ssh_get_fingerprint_hash) \
    X(ssh_clean_pubkey_hash) \
    X(ssh_string_free_char) \
    X(ssh_pki_import_privkey_file) \
    X(ssh_userauth_none) \
    X(ssh_userauth_list) \
    X(ssh_userauth_password) \
    X(ssh_userauth_publickey) \
    X(ssh_userauth_agent) \
    X(ssh_userauth_kbdint) \
    X(ssh_userauth_kbdint_getnprompts) \
    X(ssh_userauth_kbdint_getprompt) \
    X(ssh_userauth_kbdint_setanswer) \
    X(ssh_channel_new) \
    X(ssh_channel_free) \
    X(ssh_channel_open_session) \
    X(ssh_set_channel_callbacks) \
    X(ssh_channel_request_pty_size) \
    X(ssh_channel_request_exec) \
    X(ssh_channel_write) \
    X(ssh_channel_request_send_signal) \
    X(ssh_channel_close) \
    X(ssh_channel_get_exit_status) \
    X(ssh_channel_poll_timeout) \
    X(ssh_channel_read_nonblocking) \
    X(ssh_channel_is_eof)
// clang-format on

struct SshLibrary {
#define VELMORA_SSH_MEMBER(function) decltype(&::function) function = nullptr;
    VELMORA_SSH_FUNCTIONS(VELMORA_SSH_MEMBER)
#undef VELMORA_SSH_MEMBER
};

// A key, freed through the opened library's ssh_key_free.
using UniqueKey = std::unique_ptr<ssh_key_struct, decltype(&ssh_key_free)>;

// The library, opened on the first call and kept for the rest of the run (an install is rare,
// and libssh with Kerberos is not known to unload cleanly). Null with `error` set when it or
// one of its functions cannot be found; the next call tries again.
const SshLibrary* OpenSshLibrary(std::string& error);

}  // namespace sshInstall
