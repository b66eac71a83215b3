/*
 * Converts between raw bytes and Base64 text with OpenSSL's block coder. Decoding checks the
 * characters and then the length before OpenSSL sees the text, and data is assigned only once
 * everything has succeeded.
 */
#include "zumKvdb/base64.h"

#include <openssl/evp.h>

namespace zumKvdb::detail {
namespace {

bool IsAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

zumErr::Error IllegalAt(size_t offset) {
    return zumErr::Error("illegal base64 data at input byte " + std::to_string(offset));
}

}  // namespace

std::string Base64Encode(std::string_view data) {
    // Four characters per started group of three, plus one for the NUL that EVP_EncodeBlock
    // appends: 4 bytes need 9, and the resize to n leaves 8.
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
    out.resize(size_t(n));
    return out;
}

zumErr::Err Base64Decode(std::string_view text, std::string& data) {
    // OpenSSL's block decoder accepts stray padding and blanks, so the form is checked first.
    size_t padding = 0;
    if (text.ends_with("==")) {
        padding = 2;
    } else if (text.ends_with("=")) {
        padding = 1;
    }
    for (size_t i = 0; i < text.size() - padding; ++i) {
        if (!IsAlphabet(text[i])) return IllegalAt(i);
    }
    // Reports where the incomplete last group starts: offset 4 for six characters.
    if (text.size() % 4 != 0) return IllegalAt(text.size() - text.size() % 4);
    std::string out(text.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (n < 0) return IllegalAt(0);
    // OpenSSL counts padding as decoded zero bytes: "TQ==" gives n = 3, and taking off 2 leaves
    // one byte.
    out.resize(size_t(n) - padding);
    data = std::move(out);
    return std::nullopt;
}

}  // namespace zumKvdb::detail
