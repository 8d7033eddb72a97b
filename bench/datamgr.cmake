velmora_bench(datamgr_bench
  SOURCES ${CMAKE_SOURCE_DIR}/bench/DataMgrBench.cpp
  LIBS datamgr)
