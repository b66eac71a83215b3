// The length-prefixed read of a TCP answer.
#pragma once

#include <string>

#include "zumCryptoEncryptV3/zumCryptoEncryptV3.h"

namespace zumRpcGoClientPv4::detail {

// Reads a 4-byte little-endian length, then that many bytes into out. The
// buffer grows only as bytes arrive (pieces of at most 32768 bytes), so a
// claimed length costs nothing until it is sent.
zumErr::Err ReadLengthPrefixed(zumCryptoEncryptV3::Conn& conn, std::string& out);

}  // namespace zumRpcGoClientPv4::detail
