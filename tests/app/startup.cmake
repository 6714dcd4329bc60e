# The start-up: its steps as functions in-process, and the whole program as a child process.
veilpix_test(startup_tests GUI SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/startup_steps.cpp
  LIBS veilpix_app TIMEOUT 120)
add_test(NAME app.startup_program
  COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/startup_program.sh" "$<TARGET_FILE:veilpix>" "${VEILPIX_ARTIFACT_DIR}")
set_tests_properties(app.startup_program PROPERTIES LABELS "gui" RESOURCE_LOCK display TIMEOUT 240 SKIP_RETURN_CODE 77
  ENVIRONMENT "GDK_BACKEND=x11;NO_AT_BRIDGE=1")
