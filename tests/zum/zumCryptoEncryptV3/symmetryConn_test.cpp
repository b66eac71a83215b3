/*
 * Checks, over in-memory pipes and a socket pair, how an encrypting connection wrapper lays out
 * its stream. Each direction opens with a 16-byte IV in the clear and a 4-byte check value, then
 * the payload; check value and payload are XORed with one running keystream. Some tests join two
 * wrappers, others set one wrapper against raw bytes made or decoded with a reference keystream,
 * so a mistake shared by both directions still shows. A wrapper is taken from the pool around a
 * connection, used, then handed back by a call that also closes it.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "referenceCtr.h"
#include "zumCryptoEncryptV3/zumCryptoEncryptV3.h"

using namespace zumCryptoEncryptV3;
using testsupport::FromHex;
using testsupport::ReferenceKeystream;
using testsupport::Xor;

namespace {

// The four plaintext bytes expected ahead of the payload. They use up keystream bytes 0 to 3, so
// payload starts at keystream offset 4 and at stream offset 20.
const std::string kStreamCheck = FromHex("d9480b6f");

// One direction of an in-memory byte pipe.
struct Channel {
    std::mutex mu;  // guards bytes, closed
    std::condition_variable cv;
    // Bytes still queued when closed is set stay readable; a reader meets the end of the stream
    // only after draining them.
    std::deque<char> bytes;
    bool closed = false;
};

// A connection end that hands out at most readChunk bytes per Read and takes
// at most writeLimit bytes per Write (reporting no error for the rest).
class PipeEnd : public Conn {
  public:
    PipeEnd(std::shared_ptr<Channel> in, std::shared_ptr<Channel> out) : in_(in), out_(out) {}
    // SIZE_MAX means no cap. These knobs are read without a lock, so set them before another
    // thread uses this end.
    size_t readChunk = SIZE_MAX;
    size_t writeLimit = SIZE_MAX;
    // While set, each Write fails with this text and queues nothing.
    std::optional<std::string> writeError;
    int closeCount = 0;

    IoResult Read(std::span<char> buf) override {
        std::unique_lock lock(in_->mu);
        // The ten-second limit turns a lost byte into a failed test instead of a hang. A false
        // result means the wait ran out with the channel both empty and open.
        if (!in_->cv.wait_for(lock, std::chrono::seconds(10),
                              [&] { return !in_->bytes.empty() || in_->closed; })) {
            return {0, zumErr::Error("test pipe: nothing arrived")};
        }
        if (in_->bytes.empty()) return {0, EofError()};
        size_t n = std::min({buf.size(), readChunk, in_->bytes.size()});
        std::copy_n(in_->bytes.begin(), n, buf.begin());
        in_->bytes.erase(in_->bytes.begin(), in_->bytes.begin() + long(n));
        return {n, std::nullopt};
    }
    IoResult Write(std::string_view data) override {
        if (writeError) return {0, zumErr::Error(*writeError)};
        size_t n = std::min(data.size(), writeLimit);
        std::lock_guard lock(out_->mu);
        out_->bytes.insert(out_->bytes.end(), data.begin(), data.begin() + long(n));
        out_->cv.notify_all();
        return {n, std::nullopt};
    }
    // Closes both directions, so the peer's reads end too once its queue is drained. The two
    // channel locks are taken one after the other, never together.
    zumErr::Err Close() override {
        ++closeCount;
        for (auto& ch : {in_, out_}) {
            std::lock_guard lock(ch->mu);
            ch->closed = true;
            ch->cv.notify_all();
        }
        return std::nullopt;
    }

  private:
    std::shared_ptr<Channel> in_, out_;
};

struct PipePair {
    // The channels must stay declared above the ends: members are initialized in declaration
    // order, and the ends copy these pointers. Each end gets them swapped, so what one writes the
    // other reads.
    std::shared_ptr<Channel> ab = std::make_shared<Channel>();
    std::shared_ptr<Channel> ba = std::make_shared<Channel>();
    std::shared_ptr<PipeEnd> a = std::make_shared<PipeEnd>(ba, ab);
    std::shared_ptr<PipeEnd> b = std::make_shared<PipeEnd>(ab, ba);

    // Removes what it returns, so a second call gives only the bytes sent since the first.
    std::string TakeSentByA() {
        std::lock_guard lock(ab->mu);
        std::string out(ab->bytes.begin(), ab->bytes.end());
        ab->bytes.clear();
        return out;
    }
    // Queues raw bytes as if b had sent them, bypassing b's writeLimit and writeError.
    void SendToA(std::string_view raw) {
        std::lock_guard lock(ba->mu);
        ba->bytes.insert(ba->bytes.end(), raw.begin(), raw.end());
        ba->cv.notify_all();
    }
};

std::string ReadExactly(Conn& c, size_t n) {
    std::string out(n, '\0');
    size_t got = 0;
    while (got < n) {
        IoResult r = c.Read(std::span<char>(out).subspan(got));
        // Counted before the error is looked at, so bytes that arrive together with an error are
        // kept. After an error the result is shorter than n.
        got += r.n;
        if (r.err) {
            ADD_FAILURE() << r.err->Text();
            break;
        }
    }
    out.resize(got);
    return out;
}

std::string ErrText(const zumErr::Err& err) {
    return err ? err->Text() : "<no error>";
}

}  // namespace

TEST(SymmetryConn, SendsIvCheckValueAndPayloadInOneContinuousKeystream) {
    auto key = Get32PskFromString("stream");
    PipePair p;
    auto w = PoolGetSymmetryConnWithBlock(p.a, GetAesBlockFrom32Psk(key));
    IoResult r = w->Write("hello");
    EXPECT_EQ(r.n, 5u);
    EXPECT_FALSE(r.err);
    std::string first = p.TakeSentByA();
    ASSERT_EQ(first.size(), 25u);
    std::string iv = first.substr(0, 16);
    // 14 bytes cover the check value (4), "hello" (5) and the "world" of the second write (5).
    std::string ks = ReferenceKeystream(key, iv, 14);
    EXPECT_EQ(Xor(first.substr(16), ks), kStreamCheck + "hello");

    EXPECT_EQ(w->Write("world").n, 5u);
    // The second write carries no header and goes on at keystream offset 4 + 5 = 9.
    EXPECT_EQ(Xor(p.TakeSentByA(), ks.substr(9)), "world");
    EXPECT_FALSE(PoolPutSymmetryConnAndClose(std::move(w)));
}

TEST(SymmetryConn, WritesOfGrowingAndShrinkingSizesContinueOneKeystream) {
    auto key = Get32PskFromString("stream");
    PipePair p;
    auto w = PoolGetSymmetryConnWithBlock(p.a, GetAesBlockFrom32Psk(key));
    std::string plain;
    // After the first 3 bytes the keystream stands at offset 7, so the 70000-byte write starts
    // inside a 16-byte block. The empty write must neither add bytes nor move the keystream.
    for (size_t n : {3, 70000, 17, 0, 4096, 1}) {
        std::string part(n, '\0');
        for (size_t i = 0; i < n; ++i)
            part[i] = char(i * 31 + n);
        EXPECT_EQ(w->Write(part).n, n);
        plain += part;
    }
    std::string sent = p.TakeSentByA();
    ASSERT_EQ(sent.size(), 20 + plain.size());
    std::string ks = ReferenceKeystream(key, sent.substr(0, 16), 4 + plain.size());
    EXPECT_EQ(Xor(sent.substr(16), ks), kStreamCheck + plain);
    EXPECT_FALSE(PoolPutSymmetryConnAndClose(std::move(w)));
}

TEST(SymmetryConn, DecryptsAHandMadeStreamDeliveredOneByteAtATime) {
    auto key = Get32PskFromString("stream");
    PipePair p;
    // Even the 20-byte header comes in single bytes, so the wrapper has to gather it over many
    // reads before it can decrypt.
    p.a->readChunk = 1;
    // The last byte is ff, so a counter adding one per block has to carry into the byte before it
    // at the second block. Check value and body take 46 bytes, which reaches a third block.
    std::string iv = FromHex("000102030405060708090a0b0c0d0eff");
    std::string body = "a payload longer than one block of sixteen";
    p.SendToA(iv + Xor(kStreamCheck + body, ReferenceKeystream(key, iv, body.size() + 4)));
    auto w = PoolGetSymmetryConnWithBlock(p.a, GetAesBlockFrom32Psk(key));
    EXPECT_EQ(ReadExactly(*w, body.size()), body);
    PoolPutSymmetryConnAndClose(std::move(w));
}

TEST(SymmetryConn, CarriesBytesBothWaysWithPartialReads) {
    auto block = GetAesBlockFrom32Psk(Get32PskFromString("both ways"));
    PipePair p;
    // Neither 3 nor 7 divides the 20-byte header or a 16-byte block: the header takes at least
    // seven reads at a and three at b, and payload pieces end inside blocks.
    p.a->readChunk = 3;
    p.b->readChunk = 7;
    auto a = PoolGetSymmetryConnWithBlock(p.a, block);
    auto b = PoolGetSymmetryConnWithBlock(p.b, block);
    std::string big(3000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 31 + 5);
    ASSERT_EQ(a->Write("ping").n, 4u);
    ASSERT_EQ(a->Write(big).n, big.size());
    EXPECT_EQ(ReadExactly(*b, 4 + big.size()), "ping" + big);
    ASSERT_EQ(b->Write("pong").n, 4u);
    EXPECT_EQ(ReadExactly(*a, 4), "pong");
    PoolPutSymmetryConnAndClose(std::move(a));
    PoolPutSymmetryConnAndClose(std::move(b));
}

TEST(SymmetryConn, WrongKeyFailsTheFirstReadAndClosesTheWrapper) {
    PipePair p;
    auto a = PoolGetSymmetryConnWithBlock(p.a, GetAesBlockFrom32Psk(Get32PskFromString("one")));
    auto b = PoolGetSymmetryConnWithBlock(p.b, GetAesBlockFrom32Psk(Get32PskFromString("two")));
    // Has to come before b reads, or b would wait ten seconds on an empty pipe and report the
    // timeout instead.
    ASSERT_FALSE(a->Write("data").err);
    char buf[8];
    IoResult r = b->Read(buf);
    EXPECT_EQ(r.n, 0u);
    EXPECT_EQ(ErrText(r.err), "decrypt key error magic buf not match");
    // Looked at before the wrapper goes back to the pool, so this one close comes from the failed
    // read itself.
    EXPECT_EQ(p.b->closeCount, 1);
    EXPECT_EQ(ErrText(b->Read(buf).err), "use of closed network connection 4vg8b6g4rn");
    EXPECT_EQ(ErrText(b->Write("x").err), "use of closed network connection e25qs67py8");
    PoolPutSymmetryConnAndClose(std::move(a));
    PoolPutSymmetryConnAndClose(std::move(b));
}

TEST(SymmetryConn, ReadAndWriteAfterCloseFailWithTheirOwnTexts) {
    PipePair p;
    auto block = GetAesBlockFrom32Psk(Get32PskFromString("closed"));
    auto a = PoolGetSymmetryConnWithBlock(p.a, block);
    ASSERT_FALSE(a->Write("x").err);
    EXPECT_FALSE(a->Close());
    char buf[4];
    EXPECT_EQ(ErrText(a->Write("y").err), "use of closed network connection e25qs67py8");
    // The pipe itself would answer "EOF" here; this text shows that the wrapper refuses by itself.
    // The differing endings tell a refused read from a refused write.
    EXPECT_EQ(ErrText(a->Read(buf).err), "use of closed network connection 4vg8b6g4rn");
    PoolPutSymmetryConnAndClose(std::move(a));
}

TEST(SymmetryConn, TruncatedHeaderIsAnEndOfStreamError) {
    struct Case {
        // 10 bytes stop inside the IV; 19 hold the whole IV but only three of the four check
        // bytes. Only a stream with no bytes at all counts as a plain "EOF".
        size_t sent;
        const char* text;
    } cases[] = {{0, "EOF"}, {10, "unexpected EOF"}, {19, "unexpected EOF"}};
    for (const Case& c : cases) {
        PipePair p;
        p.SendToA(std::string(c.sent, 'h'));
        // Closing b closes both channels, but the bytes queued above can still be read by a before
        // it meets the end.
        p.b->Close();
        auto a = PoolGetSymmetryConnWithBlock(p.a, GetAesBlockFrom32Psk(Get32PskFromString("t")));
        char buf[4];
        EXPECT_EQ(ErrText(a->Read(buf).err), c.text) << c.sent;
        EXPECT_EQ(ErrText(a->Read(buf).err), "use of closed network connection 4vg8b6g4rn");
        PoolPutSymmetryConnAndClose(std::move(a));
    }
}

TEST(SymmetryConn, ReportsPartialWritesWithoutCountingTheHeader) {
    auto block = GetAesBlockFrom32Psk(Get32PskFromString("partial"));
    PipePair p;
    p.a->writeLimit = 10;  // not even the whole header
    auto a = PoolGetSymmetryConnWithBlock(p.a, block);
    IoResult r = a->Write("0123456789");
    // All ten accepted bytes belong to the header, so no payload counts as sent. A short first
    // write shows only in the count, without an error.
    EXPECT_EQ(r.n, 0u);
    EXPECT_FALSE(r.err);
    r = a->Write("abcdefghijklmnop");
    // No header is put in front this time, so all ten accepted bytes are payload.
    EXPECT_EQ(r.n, 10u);
    EXPECT_EQ(ErrText(r.err), "short write");
    PoolPutSymmetryConnAndClose(std::move(a));

    PipePair q;
    q.a->writeLimit = 25;
    auto b = PoolGetSymmetryConnWithBlock(q.a, block);
    // 25 accepted bytes less the 20 of the header leave 5. The limit applies per Write, so this
    // also shows header and payload going down in one call; sent apart, all ten payload bytes
    // would fit.
    EXPECT_EQ(b->Write("0123456789").n, 5u);
    PoolPutSymmetryConnAndClose(std::move(b));
}

TEST(SymmetryConn, FailedFirstWriteClosesTheWrapper) {
    PipePair p;
    p.a->writeError = "write: broken pipe";
    auto a = PoolGetSymmetryConnWithBlock(p.a, GetAesBlockFrom32Psk(Get32PskFromString("w")));
    EXPECT_EQ(ErrText(a->Write("x").err), "write: broken pipe");
    EXPECT_EQ(p.a->closeCount, 1);
    // writeError is still set, so getting the wrapper's own text shows that the pipe was not asked
    // again.
    EXPECT_EQ(ErrText(a->Write("x").err), "use of closed network connection e25qs67py8");
    PoolPutSymmetryConnAndClose(std::move(a));
}

TEST(SymmetryConn, PooledWrapperStartsFreshOnItsNextConnection) {
    auto block = GetAesBlockFrom32Psk(Get32PskFromString("pool"));
    for (int round = 0; round < 3; ++round) {
        PipePair p;
        auto a = PoolGetSymmetryConnWithBlock(p.a, block);
        auto b = PoolGetSymmetryConnWithBlock(p.b, block);
        ASSERT_FALSE(a->Write("round").err);
        EXPECT_EQ(ReadExactly(*b, 5), "round");
        // Both wrappers go back before the next round takes two, so a later round can be given a
        // used one. If that one still counted its header as sent, the new peer would take payload
        // for an IV.
        EXPECT_FALSE(PoolPutSymmetryConnAndClose(std::move(a)));
        EXPECT_FALSE(PoolPutSymmetryConnAndClose(std::move(b)));
        EXPECT_EQ(p.a->closeCount, 1);
    }
}

// A block keeps the contexts keyed for it between streams, and a later stream
// only restarts one at its own IV: each direction of each stream must still
// begin at the start of its own keystream, whatever the earlier stream on that
// context left behind (a position inside a block, another block's streams).
TEST(SymmetryConn, StreamsUnderOneBlockEachStartAtTheirOwnIv) {
    auto keyA = Get32PskFromString("reused A");
    auto keyB = Get32PskFromString("reused B");
    auto blockA = GetAesBlockFrom32Psk(keyA);
    auto blockB = GetAesBlockFrom32Psk(keyB);
    for (int round = 0; round < 6; ++round) {
        // Rounds 0, 1, 3 and 4 use key A, rounds 2 and 5 key B, so a stream follows both one under
        // its own key and one under the other.
        const bool onA = round % 3 != 2;
        const auto& key = onA ? keyA : keyB;
        PipePair p;
        auto w = PoolGetSymmetryConnWithBlock(p.a, onA ? blockA : blockB);
        // Lengths that leave the keystream inside a block, never at its end.
        std::string out(size_t(5 + 7 * round), char('a' + round));
        ASSERT_FALSE(w->Write(out).err);
        std::string sent = p.TakeSentByA();
        ASSERT_EQ(sent.size(), 20 + out.size());
        EXPECT_EQ(Xor(sent.substr(16), ReferenceKeystream(key, sent.substr(0, 16), 4 + out.size())),
                  kStreamCheck + out)
            << "round " << round;

        std::string iv = FromHex("0f0e0d0c0b0a09080706050403020100");
        // Gives each round its own IV, so keystream left over from an earlier round cannot decrypt
        // this one.
        iv[0] = char(round);
        // Answers shorter and longer than the keystream a read makes ahead,
        // read in one piece, then in two.
        std::string in = "answer of round " + std::to_string(round);
        // Lengths grow from 17 bytes in round 0 to 132 in round 5.
        in.resize(in.size() + size_t(round) * 23, char('A' + round));
        p.SendToA(iv + Xor(kStreamCheck + in, ReferenceKeystream(key, iv, in.size() + 4)));
        if (round % 2 == 0) {
            EXPECT_EQ(ReadExactly(*w, in.size()), in) << "round " << round;
        } else {
            // Kept as a statement of its own: the operands of + have no fixed order of evaluation,
            // and the first four bytes must be read first.
            std::string head = ReadExactly(*w, 4);
            EXPECT_EQ(head + ReadExactly(*w, in.size() - 4), in) << "round " << round;
        }
        EXPECT_FALSE(PoolPutSymmetryConnAndClose(std::move(w)));
    }
}

namespace {

// A blocking socket end; Close shuts the socket down so a blocked reader wakes.
class SocketEnd : public Conn {
  public:
    explicit SocketEnd(int fd) : fd_(fd) {}
    // The descriptor is owned here and released only now. Close merely shuts it down, so its
    // number cannot be reused while another thread is still inside recv.
    ~SocketEnd() override { ::close(fd_); }
    IoResult Read(std::span<char> buf) override {
        ssize_t n = ::recv(fd_, buf.data(), buf.size(), 0);
        if (n < 0) return {0, zumErr::Error("recv failed")};
        if (n == 0) return {0, EofError()};
        return {size_t(n), std::nullopt};
    }
    IoResult Write(std::string_view data) override {
        size_t done = 0;
        while (done < data.size()) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL makes a vanished
            // peer an error return instead of a SIGPIPE that would end the test process.
            ssize_t n = ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return {done, zumErr::Error("send failed")};
            done += size_t(n);
        }
        return {done, std::nullopt};
    }
    zumErr::Err Close() override {
        ::shutdown(fd_, SHUT_RDWR);
        return std::nullopt;
    }

  private:
    int fd_;
};

}  // namespace

TEST(SymmetryConn, OneThreadReadsWhileAnotherWrites) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    auto block = GetAesBlockFrom32Psk(Get32PskFromString("threads"));
    auto a = PoolGetSymmetryConnWithBlock(std::make_shared<SocketEnd>(fds[0]), block);
    auto b = PoolGetSymmetryConnWithBlock(std::make_shared<SocketEnd>(fds[1]), block);
    std::string data(256 * 1024, '\0');
    // The pattern repeats every 251 bytes, which lines up with neither the 1000-byte writes, the
    // 4096-byte buffer nor the 16-byte blocks, so a shifted or swapped piece shows.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i % 251);

    // b echoes everything back while a writes and reads at the same time.
    std::thread echo([&] {
        std::string buf(4096, '\0');
        for (size_t got = 0; got < data.size();) {
            IoResult r = b->Read(buf);
            if (r.err) return;
            if (b->Write(std::string_view(buf).substr(0, r.n)).err) return;
            got += r.n;
        }
    });
    // Writing needs its own thread: were all 256 KiB sent before any echo was read, both socket
    // buffers could fill and both sides block. The last piece is 144 bytes, as substr stops at the
    // end.
    std::thread writer([&] {
        for (size_t off = 0; off < data.size(); off += 1000) {
            if (a->Write(std::string_view(data).substr(off, 1000)).err) return;
        }
    });
    std::string back = ReadExactly(*a, data.size());
    // Both threads use the wrappers by reference, so they must end before the wrappers are moved
    // back to the pool.
    writer.join();
    echo.join();
    // A bare true or false keeps a mismatch from printing two 256 KiB strings.
    EXPECT_TRUE(back == data);
    PoolPutSymmetryConnAndClose(std::move(a));
    PoolPutSymmetryConnAndClose(std::move(b));
}
