# The longest time the window's main thread leaves its event loop unserved during a scripted
# walk through every screen, reported by a watchdog thread.
if(TARGET velmoraUiWiring)
  velmora_bench(bench_mainThreadStalls SOURCES bench_mainThreadStalls.cpp benchFigures.cpp
                DEPS velmoraUiWiring velmoraUiUpdate velmoraCore Qt6::Test)
endif()
