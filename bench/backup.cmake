velmora_bench(bench_backup
  SOURCES bench_backup.cpp benchFigures.cpp
  DEPS velmoraCore OpenSSL::Crypto)
