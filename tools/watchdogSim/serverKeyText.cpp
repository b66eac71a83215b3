/*
 * Makes random pre-shared keys in URL-safe Base64 and joins a key and an address into the text
 * that is pasted into the application.
 */
#include <openssl/evp.h>

#include <algorithm>

#include "watchdogSimCore.h"
#include "zumQueryOnlyUrl/zumQueryOnlyUrl.h"
#include "zumRand/zumRand.h"

namespace watchdogSim {

std::string NewPskString() {
    std::string raw = zumRand::MustCryptoRandBytes(32);
    // Four characters per started group of three bytes, plus the NUL that EVP_EncodeBlock()
    // writes: 32 bytes need 44 + 1. n is then 44, and 43 characters remain once the padding is
    // gone.
    std::string text(4 * ((raw.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                            reinterpret_cast<const unsigned char*>(raw.data()), int(raw.size()));
    text.resize(size_t(n));
    std::replace(text.begin(), text.end(), '+', '-');
    std::replace(text.begin(), text.end(), '/', '_');
    // A "=" would make the server key text malformed (a pair holds one "=").
    text.erase(text.find_last_not_of('=') + 1);
    return text;
}

std::string ServerKeyText(std::string_view ip, std::string_view pskString) {
    zumQueryOnlyUrl::QueryUrlObj obj;
    obj.ProtocolName = "vmnm";
    obj.Query = {{"ip", std::string(ip)}, {"k", std::string(pskString)}};
    return obj.Marshal();
}

}  // namespace watchdogSim
