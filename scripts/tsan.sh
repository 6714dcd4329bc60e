#!/usr/bin/env bash
# Builds the thread-sanitizer tree (build-tsan/, or $VEILPIX_TSAN_BUILD_DIR) and runs the tests of
# the program's threads under it: the command dispatcher and the playback thread, the export's
# frame pipeline and its lanes, the player's and the detector's lanes and sessions, the masker, the
# colour conversions' threads. A test fails on any report the checker makes (exit code 66); the
# reports inside the libraries the program uses, which are not built with the checker (the ONNX
# runtime's pool, TBB's workers, FFmpeg's frame and slice threads, GDAL), are left out by
# tests/tsan.supp, and OpenCV's parallel loops run on their calling thread in these test programs
# (tests/support/tsan_serial_loops.cpp).
# Not part of scripts/test.sh: under the checker these tests take several times as long.
# Usage: scripts/tsan.sh [ctest arguments...]   (for example -R DispatcherDetectionsAhead)
# VEILPIX_TSAN_JOBS sets the tests run at once (default: half the cores the process may use, at
# most 6).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEILPIX_TSAN_BUILD_DIR:-$here/build-tsan}"

targets=(dispatcher_thread_tests export_pipeline_unit export_lanes_e2e detector_tests codec_conversion_tests app_tests)
# The tests of those programs that run threads of the program (the others are single-threaded
# rules and would only add minutes under the checker), and any test whose name speaks of lanes.
tests='^([A-Za-z]+/)?(Dispatcher(Threads|DetectionsAhead|Pace)|PlaybackPacerTest|ExportPipelineTest|ExportEncoderStreamTest|RealModel[A-Za-z]*'
tests+='|FaceDetectorLoad|MaskerDetecting|Conversion[A-Za-z]*)\.|Lane'

configure=()
if ! grep -qs '^VEILPIX_SANITIZE:STRING=thread$' "$build/CMakeCache.txt"; then
  configure=(-DVEILPIX_SANITIZE=thread)
fi
VEILPIX_BUILD_DIR="$build" VEILPIX_CMAKE_ARGS="${configure[*]}" bash "$here/scripts/build.sh" "${targets[@]}"

cores="$(nproc)"
jobs="${VEILPIX_TSAN_JOBS:-$(( cores / 2 > 6 ? 6 : (cores / 2 < 1 ? 1 : cores / 2) ))}"

export GDK_BACKEND=x11 NO_AT_BRIDGE=1
test_home="$(mktemp -d)"
trap 'rm -rf "$test_home"' EXIT
export HOME="$test_home" XDG_CONFIG_HOME="$test_home/.config"
# second_deadlock_stack: both stacks of a lock-order report; history_size: the older access of a
# race in a long test is still known; suppress_equal_addresses=0: a race is not first looked up
# among the places raced on before (a list that the runtime's pool fills with thousands of its own
# suppressed places, searched one by one under one lock: a detection test took over 12 minutes
# instead of 80 seconds), it is matched by its stacks.
export TSAN_OPTIONS="suppressions=$here/tests/tsan.supp exitcode=66 second_deadlock_stack=1 history_size=4 suppress_equal_addresses=0 ${TSAN_OPTIONS:-}"

run_ctest=(ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 1800 -R "$tests" "$@")
status=0
if [ -n "${DISPLAY:-}" ] && [ "${CI:-}" != "true" ]; then
  "${run_ctest[@]}" || status=$?
else
  xvfb-run -a -s "-screen 0 1920x1200x24 -noreset" "${run_ctest[@]}" || status=$?
fi
if [ "$status" -ne 0 ]; then
  /usr/bin/python3 "$here/scripts/failed_test_output.py" "$build" 80 || true
fi
exit "$status"
