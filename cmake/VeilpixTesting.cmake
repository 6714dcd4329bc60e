# veilpix_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [GUI] [SERIAL] [TIMEOUT s])
# Builds a GoogleTest program into build/tests and registers each of its tests with CTest.
# GUI tests get a wxApp (tests/support/gui_test_main.cpp), the label "gui", and each test runs on a
# virtual display of its own (tests/support/private_display.sh), so tests that move the pointer or
# read the screen back can run side by side. SERIAL tests measure how long the program holds its
# window: they run alone, as a measurement runs on an idle machine (beside the other tests a
# loaded machine stretches the time any one frame's work takes).
include(GoogleTest)
find_package(GTest REQUIRED)

set(VEILPIX_TEST_BIN_DIR "${CMAKE_BINARY_DIR}/tests")
set(VEILPIX_FIXTURE_DIR "${CMAKE_BINARY_DIR}/fixtures")
set(VEILPIX_ARTIFACT_DIR "${CMAKE_BINARY_DIR}/artifacts")
set(VEILPIX_PRIVATE_DISPLAY "${CMAKE_SOURCE_DIR}/tests/support/private_display.sh")
file(MAKE_DIRECTORY "${VEILPIX_ARTIFACT_DIR}")

function(veilpix_test name)
  cmake_parse_arguments(T "GUI;SERIAL" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} veilpix_test_support GTest::gtest GTest::gmock)
  set(labels ${T_LABELS})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE veilpix_test_gui_main)
    list(APPEND labels gui)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
    list(APPEND labels unit)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${VEILPIX_TEST_BIN_DIR}"
    BUILD_RPATH "${VEILPIX_BIN_DIR}")
  add_dependencies(${name} program_folder test_fixtures)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # Under a sanitizer every test runs several times slower (scripts/tsan.sh).
  if(VEILPIX_SANITIZE)
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 8")
  endif()
  if(VEILPIX_SANITIZE STREQUAL "thread")
    target_sources(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests/support/tsan_serial_loops.cpp")
    target_link_libraries(${name} PRIVATE veilpix::opencv)
  endif()
  # One environment entry only: a list here would be split into separate properties.
  # (scripts/test.sh also exports NO_AT_BRIDGE=1.)
  set(props LABELS "${labels}" TIMEOUT ${T_TIMEOUT} ENVIRONMENT GDK_BACKEND=x11)
  if(T_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if(T_GUI)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${VEILPIX_PRIVATE_DISPLAY}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY "${VEILPIX_TEST_BIN_DIR}" PROPERTIES ${props})
endfunction()
