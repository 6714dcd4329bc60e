# The libraries' layering, enforced by the build.
#
#   platform, codec, detector, colormaps, database, core, layers   GUI-free: the toolkit's base library only
#   resources, controls -> dialogs, panels -> app                   the windows, on top
#
# veilpix_library(<name> [GUI_FREE] USES <veilpix libraries>) declares a library's place: the
# veilpix_* libraries it may link (directly). GUI-free libraries compile with wxUSE_GUI=0 and may link
# only veilpix::wxbase of the toolkit; each gets a probe program that links every object of the
# archive against its allowed libraries alone, so a GUI symbol (or an upward call) fails the build.
# veilpix_check_layers() runs at the end of the configure and fails it on any link outside the table.

set_property(GLOBAL PROPERTY VEILPIX_LIBRARIES "")

function(veilpix_library name)
  cmake_parse_arguments(L "GUI_FREE" "" "USES" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY VEILPIX_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY VEILPIX_USES_${name} "${L_USES}")
  set_property(GLOBAL PROPERTY VEILPIX_GUI_FREE_${name} ${L_GUI_FREE})
  if(L_GUI_FREE)
    target_compile_definitions(${name} PRIVATE wxUSE_GUI=0)
  endif()
endfunction()

# The toolkit targets a GUI-free library must never reach.
set(VEILPIX_GUI_TARGETS veilpix::wx veilpix_wx veilpix::gtk PkgConfig::GTK3)

function(veilpix_check_layers)
  get_property(libraries GLOBAL PROPERTY VEILPIX_LIBRARIES)
  foreach(name IN LISTS libraries)
    get_property(uses GLOBAL PROPERTY VEILPIX_USES_${name})
    get_property(gui_free GLOBAL PROPERTY VEILPIX_GUI_FREE_${name})
    get_target_property(links ${name} LINK_LIBRARIES)
    if(NOT links)
      set(links "")
    endif()
    foreach(link IN LISTS links)
      if(link MATCHES "^veilpix_" AND NOT link STREQUAL "veilpix_wxbase" AND NOT link STREQUAL "veilpix_wx"
         AND NOT link STREQUAL "veilpix_opencv")
        list(FIND uses ${link} allowed)
        if(allowed EQUAL -1)
          message(FATAL_ERROR "Layering: ${name} links ${link}, which is not below it (allowed: ${uses})")
        endif()
      endif()
      if(gui_free)
        list(FIND VEILPIX_GUI_TARGETS ${link} gui)
        if(NOT gui EQUAL -1)
          message(FATAL_ERROR "Layering: the GUI-free library ${name} links the GUI toolkit (${link})")
        endif()
      endif()
    endforeach()
    if(gui_free)
      foreach(used IN LISTS uses)
        get_property(used_gui_free GLOBAL PROPERTY VEILPIX_GUI_FREE_${used})
        if(NOT used_gui_free)
          message(FATAL_ERROR "Layering: the GUI-free library ${name} uses ${used}, which is not GUI-free")
        endif()
      endforeach()
      # Every object of the archive, linked against the allowed libraries alone.
      set(probe_source "${CMAKE_BINARY_DIR}/layering/probe_main.cpp")
      if(NOT EXISTS "${probe_source}")
        file(WRITE "${probe_source}" "// Links a whole GUI-free library against its allowed libraries.\nint main() { return 0; }\n")
      endif()
      add_executable(layering_probe_${name} "${probe_source}")
      target_link_libraries(layering_probe_${name} PRIVATE
        "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
      set_target_properties(layering_probe_${name} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/layering" LINK_OPTIONS "-Wl,--no-undefined")
    endif()
  endforeach()
endfunction()
