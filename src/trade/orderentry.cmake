# Order entry, cancel, screen lock and password change. orderentry_model: the
# views' rules without Qt, tested without a display; orderentry_views: their
# widgets.
add_library(orderentry_model STATIC
  ${CMAKE_CURRENT_LIST_DIR}/OrderSigning.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConsignModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReConsignModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LockScreenModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PasswordChangeModel.cpp
)
target_include_directories(orderentry_model PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(orderentry_model PUBLIC trade_model login_core protocol common platform)
velmora_warnings(orderentry_model)

if(VELMORA_GUI)
  add_library(orderentry_views STATIC
    ${CMAKE_CURRENT_LIST_DIR}/TradeModalBoxes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CViewLockScreen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CViewPasswordP.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CViewConsignP.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CViewReConsignP.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrderEntryViews.cpp
  )
  target_link_libraries(orderentry_views PUBLIC orderentry_model trade controls platform_window Qt6::Widgets)
  velmora_warnings(orderentry_views)
endif()
