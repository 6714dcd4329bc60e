# The start-up: its steps as functions in-process, and the whole program as a child process.
veilpix_test(startup_tests GUI SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/startup_steps.cpp
  LIBS veilpix_app veilpix::gtk TIMEOUT 120)
add_test(NAME app.startup_program
  COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/startup_program.sh" "$<TARGET_FILE:veilpix>" "${VEILPIX_ARTIFACT_DIR}")
set_tests_properties(app.startup_program PROPERTIES LABELS "gui" RESOURCE_LOCK display TIMEOUT 240 SKIP_RETURN_CODE 77
  ENVIRONMENT "GDK_BACKEND=x11;NO_AT_BRIDGE=1")

# The first run's language dialog above the main window it blocks, centred, focused and drawn, a
# start that prints nothing, and a start-up message box centred on the main window: with a window
# manager and on a bare display.
foreach(manager openbox none)
  add_test(NAME app.first_run_dialog_${manager}
    COMMAND "${VEILPIX_PRIVATE_DISPLAY}" bash "${CMAKE_CURRENT_SOURCE_DIR}/first_run_dialog.sh" "$<TARGET_FILE:veilpix>"
            "${VEILPIX_FIXTURE_DIR}/h264_aac.mp4" "${VEILPIX_ARTIFACT_DIR}/first-run-${manager}")
  set(environment "GDK_BACKEND=x11;NO_AT_BRIDGE=1")
  if(NOT manager STREQUAL "none")
    list(APPEND environment "VEILPIX_WINDOW_MANAGER=${manager}")
  endif()
  set_tests_properties(app.first_run_dialog_${manager} PROPERTIES LABELS "gui" TIMEOUT 180 SKIP_RETURN_CODE 77
    ENVIRONMENT "${environment}")
endforeach()
