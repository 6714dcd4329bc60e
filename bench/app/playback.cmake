# Playback speed of the main window beside its stages (run under xvfb-run).
veilpix_bench(app_bench_playback SOURCES ${CMAKE_CURRENT_LIST_DIR}/playback_bench.cpp LIBS veilpix_app)
