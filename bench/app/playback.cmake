# Playback speed of the main window beside its stages (run under xvfb-run).
add_executable(app_bench_playback ${CMAKE_CURRENT_LIST_DIR}/playback_bench.cpp)
target_link_libraries(app_bench_playback PRIVATE veilpix_app)
target_compile_definitions(app_bench_playback PRIVATE
  VEILPIX_SHARED_DIR="${VEILPIX_SHARED_DIR}" VEILPIX_BIN_DIR="${VEILPIX_BIN_DIR}")
set_target_properties(app_bench_playback PROPERTIES BUILD_RPATH "${VEILPIX_BIN_DIR}")
add_dependencies(app_bench_playback program_folder)
