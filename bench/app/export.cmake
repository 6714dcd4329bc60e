# End-to-end speed of the video export beside its stages (run under xvfb-run).
add_executable(app_bench_export ${CMAKE_CURRENT_LIST_DIR}/export_bench.cpp)
target_link_libraries(app_bench_export PRIVATE veilpix_app)
target_compile_definitions(app_bench_export PRIVATE
  VEILPIX_SHARED_DIR="${VEILPIX_SHARED_DIR}" VEILPIX_BIN_DIR="${VEILPIX_BIN_DIR}")
set_target_properties(app_bench_export PROPERTIES BUILD_RPATH "${VEILPIX_BIN_DIR}")
add_dependencies(app_bench_export program_folder)
