# The first open of the guide against a later one, each launch a fresh window process.
if(TARGET velmoraUiWiring)
  velmora_bench(bench_guideOpen SOURCES bench_guideOpen.cpp benchFigures.cpp
                DEPS velmoraUiWiring Qt6::Test)
endif()
