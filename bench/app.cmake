velmora_bench(bench_global SOURCES ${CMAKE_CURRENT_LIST_DIR}/app/GlobalBench.cpp LIBS app_core)
