# The player in the main window on the screen: counters against the picture during playback.
veilpix_test(player_gui_tests GUI
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/player_counter_guitest.cpp
  LIBS veilpix_app TIMEOUT 180)
veilpix_test(player_dialog_gui_tests GUI
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/player_dialog_view_guitest.cpp
  LIBS veilpix_app TIMEOUT 120)
