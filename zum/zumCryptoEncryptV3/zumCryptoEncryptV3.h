// Pre-shared-key encryption V3: AES-256-CTR with a fixed 4-byte check value
// that tells a wrong key, as one block (datagrams, stored values) or as a
// stream over a connection (TCP calls). There is no MAC: damage inside a
// payload is not detected.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "zumErr/zumErr.h"

namespace zumCryptoEncryptV3 {

using Psk32 = std::array<uint8_t, 32>;

// The first 32 bytes of the SHA-512 digest of the text's bytes.
Psk32 Get32PskFromString(std::string_view text);

// AES-256 under one key; immutable, shared by any number of threads.
class AesBlock;
// Throws zumErr::Error when the cipher cannot be made.
std::shared_ptr<const AesBlock> GetAesBlockFrom32Psk(const Psk32& key);

// IV(16) | payload | block check value(4), everything after the IV encrypted.
// Throws zumErr::Error only when no random bytes can be had.
std::string EncryptV3(const Psk32& key, std::string_view payload);
// Fills payload, or returns "[zumCrypto.DecryptV3] ..." errors.
zumErr::Err DecryptV3(const Psk32& key, std::string_view block, std::string& payload);

// Result of one read or write: the byte count and the error, both may be set.
struct IoResult {
    size_t n = 0;
    zumErr::Err err;
};

// A byte-stream connection. Read gives at least one byte or an error (EofError
// at a clean end of stream); Write writes everything or reports an error;
// Close may be called from another thread and wakes a blocked Read or Write.
class Conn {
  public:
    virtual ~Conn() = default;
    virtual IoResult Read(std::span<char> buf) = 0;
    virtual IoResult Write(std::string_view data) = 0;
    virtual zumErr::Err Close() = 0;
};

// The clean end of a stream ("EOF").
zumErr::Error EofError();
bool IsEof(const zumErr::Err& err);
// Reads exactly buf.size() bytes: EofError when the stream ended before the
// first byte, "unexpected EOF" when it ended part way.
zumErr::Err ReadFull(Conn& conn, std::span<char> buf);

// The stream form of V3 over a connection: each direction starts with its own
// IV(16) and the encrypted stream check value(4). One thread may read while
// another writes. Close closes the underlying connection.
class SymmetryConn : public Conn {
  public:
    SymmetryConn(const SymmetryConn&) = delete;
    SymmetryConn& operator=(const SymmetryConn&) = delete;

  protected:
    SymmetryConn() = default;
};

std::unique_ptr<SymmetryConn> PoolGetSymmetryConnWithBlock(std::shared_ptr<Conn> conn,
                                                           std::shared_ptr<const AesBlock> block);
// Closes the wrapper (and its connection) and keeps it for reuse; gives the
// connection's close result.
zumErr::Err PoolPutSymmetryConnAndClose(std::unique_ptr<SymmetryConn> conn);

}  // namespace zumCryptoEncryptV3
