/*
 * Logs a connected session in by the method the request names. LogIn asks the server what it
 * offers, hands over to one helper for password, key file or agent, and wipes the secret at the
 * end. The helpers pass libssh's code through FromAuthCode, so the same code means the same
 * outcome for each method, and only the text for a denial differs.
 */
#include "sshInstall/sshLogin.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "sshInstall/installMessages.h"

namespace sshInstall {
namespace {

// Installed stands only for a login that worked here; nothing has been installed yet.
Result LoggedIn() {
    Result result;
    result.Kind = Outcome::Installed;
    return result;
}

// What a failed login step means; `refused` is the text for a plain denial.
Result FromAuthCode(const SshLibrary& lib, ssh_session session, int code,
                    const std::string& refused) {
    switch (code) {
        case SSH_AUTH_SUCCESS:
            return LoggedIn();
        case SSH_AUTH_DENIED:
            return Failure(Outcome::LoginRefused, refused);
        // The server accepted this step but wants another one, which is reported as a refusal with
        // its own text.
        case SSH_AUTH_PARTIAL:
            return Failure(Outcome::LoginRefused, texts::SecondFactorAsked());
        default:
            return Failure(Outcome::ConnectionLost,
                           texts::ConnectionLost(lib.ssh_get_error(session)));
    }
}

// Answers the keyboard-interactive prompts that do not echo (the password
// prompts) with the password, once: a second round of them means it was wrong.
int KeyboardInteractive(const SshLibrary& lib, ssh_session session, const SecretText& password) {
    bool answered = false;
    int code = lib.ssh_userauth_kbdint(session, nullptr, nullptr);
    // SSH_AUTH_INFO means the server has sent prompts and waits for answers. The limit of 5 ends a
    // server that keeps asking.
    for (int round = 0; code == SSH_AUTH_INFO && round < 5; ++round) {
        const int prompts = lib.ssh_userauth_kbdint_getnprompts(session);
        bool asksPassword = false;
        for (int i = 0; i < prompts; ++i) {
            char echo = 0;
            lib.ssh_userauth_kbdint_getprompt(session, unsigned(i), &echo);
            asksPassword = asksPassword || !echo;
        }
        // This first pass only looks, so the password is not sent again. With a wrong password,
        // round 0 answers the hidden prompt, round 1 brings another one, and the result is a
        // denial.
        if (asksPassword && answered) return SSH_AUTH_DENIED;
        for (int i = 0; i < prompts; ++i) {
            char echo = 0;
            lib.ssh_userauth_kbdint_getprompt(session, unsigned(i), &echo);
            // Each prompt needs an answer before the next ssh_userauth_kbdint call sends them.
            // Those that echo get an empty one, so the password never goes to a visible prompt.
            lib.ssh_userauth_kbdint_setanswer(session, unsigned(i), echo ? "" : password.c_str());
        }
        answered = answered || asksPassword;
        code = lib.ssh_userauth_kbdint(session, nullptr, nullptr);
    }
    // Running out of rounds counts as a denial; otherwise FromAuthCode would report a lost
    // connection.
    return code == SSH_AUTH_INFO ? SSH_AUTH_DENIED : code;
}

Result WithPassword(const SshLibrary& lib, ssh_session session, const Request& request,
                    int methods) {
    const std::string refused = texts::WrongPassword(request.User);
    // The plain password method wins when both are offered, and its denial is final: the
    // interactive one is not tried after it.
    if (methods & SSH_AUTH_METHOD_PASSWORD)
        return FromAuthCode(lib, session,
                            lib.ssh_userauth_password(session, nullptr, request.Secret.c_str()),
                            refused);
    // Servers that check passwords through PAM often offer only this.
    if (methods & SSH_AUTH_METHOD_INTERACTIVE)
        return FromAuthCode(lib, session, KeyboardInteractive(lib, session, request.Secret),
                            refused);
    return Failure(Outcome::LoginRefused, texts::NoPasswordLogin());
}

// Records that libssh asked for a passphrase, and gives none.
int NotePassphraseAsked(const char*, char*, size_t, int, int, void* asked) {
    *static_cast<bool*>(asked) = true;
    // A negative result makes the import fail, and the flag then tells the caller that the key is
    // protected.
    return -1;
}

Result WithKeyFile(const SshLibrary& lib, ssh_session session, const Request& request) {
    const std::string& path = request.KeyFile;
    ssh_key raw = nullptr;
    bool asked = false;
    int rc =
        lib.ssh_pki_import_privkey_file(path.c_str(), nullptr, NotePassphraseAsked, &asked, &raw);
    // Owns the key from here on, so every return below frees it.
    UniqueKey key(raw, lib.ssh_key_free);
    if (rc == SSH_EOF) return Failure(Outcome::KeyFileUnusable, texts::KeyFileUnreadable(path));
    // The first import runs without a passphrase, so a key that needs none loads even when Secret
    // is set. A failure without a question means the file holds no usable key.
    if (rc != SSH_OK && !asked)
        return Failure(Outcome::KeyFileUnusable, texts::NotAPrivateKey(path));
    if (rc != SSH_OK) {
        if (request.Secret.empty())
            return Failure(Outcome::NeedsPassphrase, texts::NeedsPassphrase(path));
        // Whatever the first import left here already belongs to key, and must not reach key.reset
        // a second time.
        raw = nullptr;
        rc = lib.ssh_pki_import_privkey_file(path.c_str(), request.Secret.c_str(), nullptr, nullptr,
                                             &raw);
        key.reset(raw);
        if (rc != SSH_OK) return Failure(Outcome::KeyFileUnusable, texts::WrongPassphrase(path));
    }
    return FromAuthCode(lib, session, lib.ssh_userauth_publickey(session, nullptr, key.get()),
                        texts::KeyRefused(request.User, path));
}

Result WithAgent(const SshLibrary& lib, ssh_session session, const Request& request) {
    const char* socket = std::getenv("SSH_AUTH_SOCK");
    // Checked first so that a missing agent gets its own message and not the one for refused keys.
    if (socket == nullptr || *socket == '\0')
        return Failure(Outcome::LoginRefused, texts::NoAgent());
    return FromAuthCode(lib, session, lib.ssh_userauth_agent(session, nullptr),
                        texts::AgentRefused(request.User));
}

}  // namespace

Result LogIn(const SshLibrary& lib, ssh_session session, Request& request) {
    // "none" first: it tells which methods the server offers (and a server
    // that needs no login at all is done).
    int code = lib.ssh_userauth_none(session, nullptr);
    Result result;
    if (code == SSH_AUTH_SUCCESS) {
        result = LoggedIn();
    } else if (code == SSH_AUTH_ERROR) {
        result =
            Failure(Outcome::ConnectionLost, texts::ConnectionLost(lib.ssh_get_error(session)));
    } else {
        // The list is filled by the server's answer to the "none" attempt, so it can only be read
        // after it. Only the password login uses it.
        const int methods = lib.ssh_userauth_list(session, nullptr);
        switch (request.Method) {
            case AuthMethod::Password:
                result = WithPassword(lib, session, request, methods);
                break;
            case AuthMethod::KeyFile:
                result = WithKeyFile(lib, session, request);
                break;
            case AuthMethod::Agent:
                result = WithAgent(lib, session, request);
                break;
        }
    }
    // The branches above store their result instead of returning, so that each one gets here. The
    // caller's request has an empty Secret afterwards and cannot serve for a second password
    // login.
    request.Secret.Wipe();
    return result;
}

}  // namespace sshInstall
