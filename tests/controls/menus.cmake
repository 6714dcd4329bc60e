# The owner-drawn menus: menu mode, popup menus, the menu bar and the recent-files lists. GUI
# tests under Xvfb; the submenu arrow comes from the embedded resources.
file(GLOB menu_test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/menu_*_test.cpp")
veilpix_test(controls_menu_tests GUI
  SOURCES ${menu_test_sources} menu_test_support.cpp controls_gui_support.cpp real_input.cpp
    resource_environment.cpp
  LIBS veilpix_controls veilpix_resources TIMEOUT 60)
