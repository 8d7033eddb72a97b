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
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LockPasswordViewTest.cpp
    LIBS orderentry_views)
endif()
