# The video and image exports: argument vectors and pure helpers, the export dialogs, and the
# exports run end to end on generated fixtures.
veilpix_test(export_tools_unit SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/export_tools_unit.cpp LIBS veilpix_app)
veilpix_test(export_e2e GUI SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/export_e2e.cpp LIBS veilpix_app TIMEOUT 240)
# The export dialogs live in the dialogs library but use the player library's export settings.
veilpix_test(export_dialogs_gui GUI
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/../dialogs/export_dialogs_gui.cpp ${CMAKE_CURRENT_SOURCE_DIR}/../dialogs/dialog_test_support.cpp
  LIBS veilpix_dialogs veilpix_app TIMEOUT 120)
target_include_directories(export_dialogs_gui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../dialogs)
