velmora_bench(bench_nodeStore
  SOURCES bench_nodeStore.cpp benchFigures.cpp
  DEPS velmoraCore PkgConfig::SQLCIPHER)
