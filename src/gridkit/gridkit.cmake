# The Qt half of the grid kit: the control, its cell types and scroll bars.
add_library(gridkit STATIC
  ${CMAKE_CURRENT_LIST_DIR}/GridHelpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGCellType.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGCtrl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGCtrl.h
  ${CMAKE_CURRENT_LIST_DIR}/UGCtrlInput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGCtrlNotify.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGCtrlPaint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGCtrlView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGGrid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGGrid.h
  ${CMAKE_CURRENT_LIST_DIR}/UGKeys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGScrollBarLink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGScrollBarLink.h
  ${CMAKE_CURRENT_LIST_DIR}/UGScrollBars.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGScrollBars.h
  ${CMAKE_CURRENT_LIST_DIR}/UGScrollBarsX.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGScrollBarsX.h
  ${CMAKE_CURRENT_LIST_DIR}/UGScrollHint.cpp
)
target_link_libraries(gridkit PUBLIC gridkit_model controls platform_window Qt6::Widgets)
velmora_warnings(gridkit)
