velmora_bench(bench_crypto
  SOURCES bench_crypto.cpp benchFigures.cpp
  DEPS zumCryptoEncryptV3 OpenSSL::Crypto)
