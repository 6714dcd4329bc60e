# The main window: dispatcher logic and threads against fakes, pure helpers, and GUI tests.
veilpix_test(mainwindow_unit_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dispatcher_logic.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/main_frame_logic.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/video_toolbar_logic.cpp
  LIBS veilpix_app)

# Built from the dispatcher's own sources so that a thread-sanitizer build needs nothing else.
veilpix_test(dispatcher_thread_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dispatcher_threads.cpp
          ${CMAKE_SOURCE_DIR}/src/app/command_dispatcher.cpp
          ${CMAKE_SOURCE_DIR}/src/app/playback_thread.cpp
  LIBS veilpix::wx Threads::Threads
  LABELS tsan TIMEOUT 120)
target_include_directories(dispatcher_thread_tests PRIVATE ${CMAKE_SOURCE_DIR}/src)

veilpix_test(mainwindow_gui_tests GUI
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/main_frame_guitest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/editor_panel_guitest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/video_toolbar_guitest.cpp
  LIBS veilpix_app TIMEOUT 180)

# The whole main window with a face video opened through the tools, as a screenshot.
veilpix_test(mainwindow_shot_gui_tests GUI
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/main_window_shot_guitest.cpp
  LIBS veilpix_app TIMEOUT 120)
