velmora_fuzz(fuzz_exchange_requests SOURCES ${CMAKE_CURRENT_LIST_DIR}/exchange-sim/FuzzExchangeRequests.cpp
  LIBS exchange_sim)
