# Order entry, cancel, screen lock and password change: models without a
# display, views offscreen.
velmora_test(orderentry_model_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LockScreenModelTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/PasswordChangeModelTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ConsignModelTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ReConsignModelTest.cpp
  LIBS orderentry_model)

if(VELMORA_GUI)
  velmora_test(orderentry_view_tests GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LockPasswordViewTest.cpp ${CMAKE_CURRENT_LIST_DIR}/OrderEntryViewTest.cpp
    LIBS orderentry_views)
endif()

# Against the test exchange, with the bank stand-in library signing.
velmora_test(orderentry_exchange_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/OrderExchangeTest.cpp ${CMAKE_SOURCE_DIR}/tests/login/TestPki.cpp
  LIBS orderentry_model exchange_sim exchange_bank bank_codec protocol)
add_dependencies(orderentry_exchange_tests banksafe httpdll)
target_compile_definitions(orderentry_exchange_tests PRIVATE
  BANKSAFE_LIBRARY="$<TARGET_FILE:banksafe>"
  HTTPDLL_LIBRARY="$<TARGET_FILE:httpdll>")

if(VELMORA_GUI)
  velmora_test(orderentry_screenshot GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/OrderEntryScreenshotTest.cpp
    LIBS orderentry_views
    LABELS screenshot)
  target_compile_definitions(orderentry_screenshot PRIVATE VELMORA_ARTIFACTS_DIR="${CMAKE_BINARY_DIR}/artifacts")
endif()

# Through the controller and its trade link, signed for real.
if(VELMORA_GUI)
  velmora_test(orderentry_global_tests GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/OrderGlobalTest.cpp ${CMAKE_SOURCE_DIR}/tests/login/TestPki.cpp
    LIBS orderentry_views app_core exchange_sim exchange_bank bank_codec)
  add_dependencies(orderentry_global_tests banksafe httpdll)
  target_compile_definitions(orderentry_global_tests PRIVATE
    BANKSAFE_LIBRARY="$<TARGET_FILE:banksafe>"
    HTTPDLL_LIBRARY="$<TARGET_FILE:httpdll>")
endif()
