velmora_bench(bench_healthRound
  SOURCES bench_healthRound.cpp benchFigures.cpp
  DEPS velmoraCore watchdogSimCore Threads::Threads)
