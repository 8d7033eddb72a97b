# base2.dat reader (a file that comes with the installation, read at start).
velmora_fuzz(fuzz_app_settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/app/FuzzAppSettings.cpp LIBS app_core)
