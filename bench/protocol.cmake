velmora_bench(bench_protocol SOURCES ${CMAKE_CURRENT_LIST_DIR}/protocol/ProtocolBench.cpp LIBS protocol ZLIB::ZLIB)
