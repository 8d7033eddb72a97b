velmora_fuzz(fuzz_net_receive
  SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_net_receive.cpp
  LIBS net)
