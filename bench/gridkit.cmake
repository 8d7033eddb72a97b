# Grid kit: cell update batches and painting of the visible area.
if(VELMORA_GUI)
  velmora_bench(gridkit_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/GridKitBench.cpp
    LIBS gridkit)
endif()
