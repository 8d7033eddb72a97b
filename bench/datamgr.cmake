velmora_bench(bench_history SOURCES ${CMAKE_CURRENT_LIST_DIR}/datamgr/HistoryBench.cpp LIBS datamgr ZLIB::ZLIB)
