# Opening media with the external tools, the settings file and the update check.
veilpix_test(openmedia_unit_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/media_tools_unit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_file_unit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/update_check_unit.cpp
  LIBS veilpix_app
  TIMEOUT 120)
target_compile_definitions(openmedia_unit_tests PRIVATE VEILPIX_TEST_SOURCE_DIR="${CMAKE_CURRENT_LIST_DIR}")

# The main window opening every fixture container with the tools, failures, playback, settings.
veilpix_test(openmedia_gui_tests GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/media_open_e2e.cpp ${CMAKE_CURRENT_LIST_DIR}/media_open_kinds_e2e.cpp
  LIBS veilpix_app
  TIMEOUT 420)

# Damaged and joined videos made by the test, opened, sought, stepped and exported in the window
# (alone: they measure how long the window is held).
veilpix_test(openmedia_damaged_tests GUI SERIAL
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/media_damaged_e2e.cpp
  LIBS veilpix_app veilpix_codec_test_util
  TIMEOUT 900)

# What the window decodes is the file's own frames, with audio and with damage a stream copy would
# change: clips made by the test, the window's count and pictures against ffmpeg's decode.
veilpix_test(openmedia_source_frames_tests GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/media_source_frames_e2e.cpp
  LIBS veilpix_app veilpix_codec_test_util
  TIMEOUT 300)

# Phone videos (turned pictures, variable frame rate) opened, shown, detected and exported in the window.
veilpix_test(openmedia_turned_tests GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/turned_media_e2e.cpp
  LIBS veilpix_app veilpix_codec_test_util
  TIMEOUT 300)
