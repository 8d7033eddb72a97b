velmora_fuzz(fuzz_protocol_decode SOURCES ${CMAKE_CURRENT_LIST_DIR}/protocol/FuzzProtocolDecode.cpp
  LIBS protocol ZLIB::ZLIB)
velmora_fuzz(fuzz_trading_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/protocol/FuzzTradingText.cpp
  LIBS protocol exchange_sim)
