# The player in the main window on the screen: counters against the picture during playback, and
# the preview behind the export dialog and the progress window.
veilpix_test(player_gui_tests GUI
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/player_counter_guitest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/player_dialog_view_guitest.cpp
  LIBS veilpix_app TIMEOUT 180)
