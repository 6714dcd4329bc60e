# The player in the main window on the screen: counters against the picture during playback.
veilpix_test(player_gui_tests GUI
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/player_counter_guitest.cpp
  LIBS veilpix_app TIMEOUT 180)
