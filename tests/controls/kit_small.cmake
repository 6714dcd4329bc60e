# The check, pick and slider controls, the kit's small dialogs and the tab art, pressed, dragged
# and typed through under Xvfb; the controls take their pictures from the embedded resources.
file(GLOB kit_small_test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/kit_*_test.cpp")
veilpix_test(controls_kit_small_tests GUI
  SOURCES ${kit_small_test_sources} kit_small_support.cpp controls_gui_support.cpp real_input.cpp
    resource_environment.cpp
  LIBS veilpix_controls veilpix_resources veilpix::gtk TIMEOUT 120)
