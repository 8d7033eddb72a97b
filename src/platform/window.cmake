# The window half of the platform layer: Qt stand-ins for posted window
# messages, window timers, message boxes, the last-input tick, colours, GBK
# text at the Qt boundary and the font substitutions.
add_library(platform_window STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MessageWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowTimers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessageBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InputIdle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Fonts.cpp
)
target_link_libraries(platform_window PUBLIC platform Qt6::Widgets)
velmora_warnings(platform_window)
