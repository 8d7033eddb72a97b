velmora_bench(bench_exchange_sim SOURCES ${CMAKE_CURRENT_LIST_DIR}/exchange-sim/ExchangeSimBench.cpp LIBS exchange_sim)
