# The side menu with 100, 1,000 and 10,000 nodes: fill to first paint, memory, longest scroll
# frame, each size in fresh window processes.
if(TARGET velmoraUiWiring)
  velmora_bench(bench_menuGrowth SOURCES bench_menuGrowth.cpp benchFigures.cpp
                DEPS velmoraUiWiring velmoraCore Qt6::Test)
endif()
