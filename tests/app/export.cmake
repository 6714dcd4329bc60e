# The video and image exports: argument vectors and pure helpers, the export dialogs, and the
# exports run end to end on generated fixtures.
veilpix_test(export_tools_unit SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/export_tools_unit.cpp LIBS veilpix_app)
veilpix_test(export_e2e GUI SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/export_e2e.cpp LIBS veilpix_app TIMEOUT 240)
# The export's timing and sound: frames of their own lengths, streams that start apart, audio the
# container cannot copy (clips the tests make), and the rules behind them.
veilpix_test(export_streams_e2e GUI SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/export_streams_e2e.cpp LIBS veilpix_app
  TIMEOUT 300)
veilpix_test(export_streams_unit SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/export_streams_unit.cpp LIBS veilpix_app)
# The animated GIF flow: its pure rules, the face clip exported as a blurred GIF, and its failures.
veilpix_test(export_gif_e2e GUI SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/export_gif_e2e.cpp LIBS veilpix_app TIMEOUT 240)
# The export's frame pipeline and encoder stream, with fakes; built from their own sources so that
# a thread-sanitizer build needs nothing else.
veilpix_test(export_pipeline_unit
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/export_pipeline_unit.cpp
          ${CMAKE_SOURCE_DIR}/src/app/export_pipeline.cpp
          ${CMAKE_SOURCE_DIR}/src/app/export_encoder_stream.cpp
  LIBS veilpix_platform veilpix::opencv Threads::Threads
  LABELS tsan TIMEOUT 120)
target_include_directories(export_pipeline_unit PRIVATE ${CMAKE_SOURCE_DIR}/src)
# The wildcards of the open and save dialogs through the GTK chooser's own matching, and the image
# export's type following the chosen filter.
veilpix_test(export_file_patterns_gui GUI SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/export_file_patterns_gui.cpp
  LIBS veilpix_app veilpix::gtk TIMEOUT 120)
# The video export's progress window showing its counted line whole in every language.
veilpix_test(export_progress_window_gui GUI SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/export_progress_window_gui.cpp
  LIBS veilpix_app veilpix::gtk TIMEOUT 120)
# The rendered frames' conversion into the encoder's pictures, against the encoder's own conversion.
veilpix_test(export_yuv_converter_unit SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/export_yuv_converter_unit.cpp
  LIBS veilpix_app)
