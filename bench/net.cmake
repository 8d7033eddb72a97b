velmora_bench(net_bench
  SOURCES ${CMAKE_SOURCE_DIR}/bench/NetBench.cpp
  LIBS net OpenSSL::Crypto)
