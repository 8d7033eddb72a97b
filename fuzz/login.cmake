# base1.dat reader and the bank's signed answers (network input).
velmora_fuzz(fuzz_login_config SOURCES ${CMAKE_CURRENT_LIST_DIR}/login/FuzzLoginConfig.cpp LIBS login_core)
velmora_fuzz(fuzz_bank_token SOURCES ${CMAKE_CURRENT_LIST_DIR}/login/FuzzBankToken.cpp LIBS bank_codec)
