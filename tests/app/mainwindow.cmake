# The main window: pure helpers, and GUI tests.
veilpix_test(mainwindow_unit_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/main_frame_logic.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/video_toolbar_logic.cpp
  LIBS veilpix_app)

veilpix_test(mainwindow_gui_tests GUI
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/main_frame_guitest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/editor_panel_guitest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/video_toolbar_guitest.cpp
  LIBS veilpix_app TIMEOUT 180)

# The whole main window with a face video opened through the tools, as a screenshot.
veilpix_test(mainwindow_shot_gui_tests GUI
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/main_window_shot_guitest.cpp
  LIBS veilpix_app TIMEOUT 120)

# The status texts are checked against the built catalogs.
add_dependencies(mainwindow_unit_tests catalogs)

# The window-size presets on a screen smaller than every preset.
add_test(NAME mainwindow.presets_on_a_small_screen
  COMMAND "${VEILPIX_PRIVATE_DISPLAY}" "$<TARGET_FILE:mainwindow_gui_tests>"
          --gtest_filter=FrameTest.PresetsStayInsideTheWorkAreaAndTheCycleReturnsTheUsersSize)
set_tests_properties(mainwindow.presets_on_a_small_screen PROPERTIES LABELS "gui" TIMEOUT 120
  ENVIRONMENT "VEILPIX_SCREEN_SIZE=1280x800" WORKING_DIRECTORY "${VEILPIX_TEST_BIN_DIR}")
