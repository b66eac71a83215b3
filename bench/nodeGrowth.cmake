velmora_bench(bench_nodeGrowth
  SOURCES bench_nodeGrowth.cpp benchFigures.cpp
  DEPS velmoraBridge velmoraCore)
