# The player in the main window on the screen: counters against the picture during playback, and
# the preview behind the export dialog and the progress window. Hundreds of screenshots, each a
# run of the screen grabber (a quarter of a second on an idle 8-core machine, several times that
# beside the other tests): the time limits leave room for a slow machine.
veilpix_test(player_gui_tests GUI
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/player_counter_guitest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/player_dialog_view_guitest.cpp
  LIBS veilpix_app TIMEOUT 600)

# The counters, the picture and the toolbar on the screen with a window manager on the display.
add_test(NAME player.counters_under_a_window_manager
  COMMAND "${VEILPIX_PRIVATE_DISPLAY}" "$<TARGET_FILE:player_gui_tests>"
          --gtest_filter=PlayerCounterTest.TheCounterAndThePictureOnTheScreenNameTheSameFrame*)
set_tests_properties(player.counters_under_a_window_manager PROPERTIES LABELS "gui" TIMEOUT 1200
  ENVIRONMENT "VEILPIX_WINDOW_MANAGER=openbox" WORKING_DIRECTORY "${VEILPIX_TEST_BIN_DIR}")
