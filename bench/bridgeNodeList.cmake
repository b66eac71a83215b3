velmora_bench(bench_bridgeNodeList
  SOURCES bench_bridgeNodeList.cpp benchFigures.cpp
  DEPS velmoraBridge velmoraCore)
