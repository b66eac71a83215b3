/*
 * Reads one length-prefixed message from a connection, in a single read when it is small and piece
 * by piece otherwise.
 */
#include "lengthPrefixed.h"

#include <algorithm>
#include <cstdint>

namespace zumRpcGoClientPv4::detail {

using zumCryptoEncryptV3::IsEof;
using zumCryptoEncryptV3::ReadFull;

zumErr::Err ReadLengthPrefixed(zumCryptoEncryptV3::Conn& conn, std::string& out) {
    constexpr size_t kPiece = 32768;
    out.clear();
    char prefix[4];
    if (zumErr::Err err = ReadFull(conn, prefix)) return err;
    // Without the uint8_t casts a byte of 80 or above could sign-extend and spoil the higher bits.
    uint32_t length = uint32_t(uint8_t(prefix[0])) | uint32_t(uint8_t(prefix[1])) << 8 |
                      uint32_t(uint8_t(prefix[2])) << 16 | uint32_t(uint8_t(prefix[3])) << 24;
    if (length <= kPiece) {
        out.resize(length);
        zumErr::Err err = ReadFull(conn, out);
        if (err && !IsEof(err)) return zumErr::Error("a4e7ju2ase " + err->Text());
        // An end of stream is passed on unchanged; other errors get the prefix.
        return err;
    }
    while (out.size() < length) {
        size_t have = out.size();
        // A length of 70000 is read as 32768, 32768 and 4464.
        out.resize(have + std::min<size_t>(kPiece, length - have));
        if (zumErr::Err err = ReadFull(conn, std::span<char>(out).subspan(have))) {
            out.resize(have);
            return IsEof(err) ? zumErr::Error("unexpected EOF") : *err;
        }
    }
    return std::nullopt;
}

}  // namespace zumRpcGoClientPv4::detail
