velmora_fuzz(fuzz_history_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/datamgr/FuzzHistoryFile.cpp
  LIBS datamgr)
