/*
 * Keeps a secret in one buffer and overwrites its bytes before that buffer is given up.
 */
#include <string.h>

#include "sshInstall/sshInstall.h"

namespace sshInstall {

void WipeBytes(void* data, size_t size) noexcept {
    if (data != nullptr && size > 0) ::explicit_bzero(data, size);
}

SecretText::SecretText(std::string_view text) {
    // Sized once, so no shorter buffer with the text is left behind.
    text_.reserve(text.size());
    text_.append(text);
}

SecretText::SecretText(SecretText&& other) noexcept {
    // Copied and then wiped, since moving a std::string can leave a short text's bytes behind in
    // the source.
    text_.reserve(other.text_.size());
    text_.append(other.text_);
    other.Wipe();
}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
    if (this != &other) {
        // Must come before reserve, which may free the old buffer with its secret.
        Wipe();
        text_.reserve(other.text_.size());
        text_.append(other.text_);
        other.Wipe();
    }
    return *this;
}

void SecretText::Wipe() noexcept {
    WipeBytes(text_.data(), text_.size());
    text_.clear();
}

}  // namespace sshInstall
