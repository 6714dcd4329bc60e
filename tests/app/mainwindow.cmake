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
