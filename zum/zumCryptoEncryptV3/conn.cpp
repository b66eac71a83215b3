/*
 * Marks the end of a stream by the error text "EOF" alone and fills whole buffers by repeated
 * reads.
 */
#include "zumCryptoEncryptV3/zumCryptoEncryptV3.h"

namespace zumCryptoEncryptV3 {

zumErr::Error EofError() {
    return zumErr::Error("EOF");
}

bool IsEof(const zumErr::Err& err) {
    return err && err->Text() == "EOF";
}

zumErr::Err ReadFull(Conn& conn, std::span<char> buf) {
    size_t got = 0;
    int emptyReads = 0;  // a connection that keeps giving nothing must not spin us forever
    while (got < buf.size()) {
        IoResult r = conn.Read(buf.subspan(got));
        got += r.n;
        // Empty reads count over the whole call, not only in a row.
        if (r.n == 0 && !r.err && ++emptyReads >= 100) {
            return zumErr::Error("multiple Read calls return no data or error");
        }
        // Tested before the error: a read that completes the buffer succeeds, and its error is
        // dropped.
        if (got == buf.size()) return std::nullopt;
        if (r.err) {
            if (IsEof(r.err) && got > 0) return zumErr::Error("unexpected EOF");
            return r.err;
        }
    }
    return std::nullopt;
}

}  // namespace zumCryptoEncryptV3
