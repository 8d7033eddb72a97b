velmora_bench(quotestore_bench
  SOURCES ${CMAKE_SOURCE_DIR}/bench/QuoteStoreBench.cpp
  LIBS datamgr)
