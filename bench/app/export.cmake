# End-to-end speed of the video export beside its stages (run under xvfb-run).
veilpix_bench(app_bench_export SOURCES ${CMAKE_CURRENT_LIST_DIR}/export_bench.cpp LIBS veilpix_app)
