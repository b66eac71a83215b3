velmora_bench(bench_watchdog
  SOURCES bench_watchdog.cpp benchFigures.cpp
  DEPS velmoraCore watchdogSimCore zumFile Threads::Threads)
