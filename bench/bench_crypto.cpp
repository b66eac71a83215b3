// V3 block and stream encryption of 64 KiB buffers against raw OpenSSL
// AES-256-CTR over the same bytes.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "benchFigures.h"
#include "zumCryptoEncryptV3/zumCryptoEncryptV3.h"

namespace {

namespace v3 = zumCryptoEncryptV3;

// Shared by all three benchmarks: the throughput figures divide plain times, which is valid only
// while both sides process the same number of bytes.
constexpr size_t kBufferSize = 64 * 1024;

// Each byte is i * 131 + 7 cut to eight bits (7, 138, 13, ...), so every benchmark encrypts the
// same repeatable data.
std::string Payload() {
    std::string p(kBufferSize, '\0');
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = char(i * 131 + 7);
    return p;
}

v3::Psk32 Key() {
    return v3::Get32PskFromString("benchmark pre-shared key");
}

// The peer of the stream: takes every byte and keeps none, so only the
// wrapper's own work is measured.
class SinkConn final : public v3::Conn {
  public:
    v3::IoResult Read(std::span<char>) override { return {0, v3::EofError()}; }
    // Reports the full length as written, so the caller sees neither a short write nor an error.
    v3::IoResult Write(std::string_view data) override {
        benchmark::DoNotOptimize(data.data());
        return {data.size(), std::nullopt};
    }
    zumErr::Err Close() override { return std::nullopt; }
};

// The baseline sets up key, context and output buffer once, outside the loop; the counter simply
// runs on from one iteration to the next.
void BM_OpenSslAes256Ctr(benchmark::State& state) {
    std::string in = Payload();
    std::string out(in.size(), '\0');
    v3::Psk32 key = Key();
    unsigned char iv[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CTR", nullptr);
    // Freeing a null cipher is allowed, so the failure path below also covers a failed fetch.
    if (!ctx || !cipher || EVP_EncryptInit_ex2(ctx.get(), cipher, key.data(), iv, nullptr) != 1) {
        state.SkipWithError("OpenSSL AES-256-CTR is not available");
        EVP_CIPHER_free(cipher);
        return;
    }
    for (auto _ : state) {
        int outLen = 0;
        // CTR output is as long as its input, so a buffer of in.size() bytes is enough and no
        // padding step follows.
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &outLen,
                          reinterpret_cast<const unsigned char*>(in.data()), int(in.size()));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_free(cipher);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

// Unlike the baseline, the timed part includes creating and releasing the returned string, and the
// key is passed in on each call.
void BM_EncryptV3(benchmark::State& state) {
    std::string in = Payload();
    v3::Psk32 key = Key();
    for (auto _ : state) {
        std::string block = v3::EncryptV3(key, in);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

void BM_SymmetryConnWrite(benchmark::State& state) {
    std::string in = Payload();
    auto stream = v3::PoolGetSymmetryConnWithBlock(std::make_shared<SinkConn>(),
                                                   v3::GetAesBlockFrom32Psk(Key()));
    // The first write carries the stream header; the loop measures the steady state.
    stream->Write(in);
    for (auto _ : state) {
        v3::IoResult r = stream->Write(in);
        // SkipWithError does not leave the loop by itself, hence the break. The failed run then
        // gives the reporter no time, and the stream is still handed back below.
        if (r.err) {
            state.SkipWithError(r.err->Text().c_str());
            break;
        }
    }
    // Outside the loop, so handing the stream back is not timed.
    v3::PoolPutSymmetryConnAndClose(std::move(stream));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

// The registered names must match the strings in main's figures exactly, or the lookup finds no
// median.
BENCHMARK(BM_OpenSslAes256Ctr);
BENCHMARK(BM_EncryptV3);
BENCHMARK(BM_SymmetryConnWrite);

}  // namespace

int main(int argc, char** argv) {
    using benchFigures::Bound;
    using benchFigures::Clock;
    // A bound of 0.95 lets V3 take up to 1 / 0.95 of the baseline time: about 10,526 ns against
    // 10,000 ns.
    return benchFigures::RunWithFigures(
        argc, argv,
        {
            {"V3 block encryption, 64 KiB", "BM_EncryptV3", "BM_OpenSslAes256Ctr",
             Bound::ThroughputAtLeast, 0.95, Clock::Cpu},
            {"V3 stream encryption, 64 KiB", "BM_SymmetryConnWrite", "BM_OpenSslAes256Ctr",
             Bound::ThroughputAtLeast, 0.95, Clock::Cpu},
        });
}
