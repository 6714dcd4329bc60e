#!/usr/bin/env bash
# Sets up, builds and runs every test. GUI tests run on a virtual display (xvfb-run) when there
# is no display, always with GDK_BACKEND=x11.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEILPIX_BUILD_DIR:-$here/build}"
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh"

export GDK_BACKEND=x11 NO_AT_BRIDGE=1
# Tests never touch the real per-user folder.
test_home="$(mktemp -d)"
trap 'rm -rf "$test_home"' EXIT
export HOME="$test_home" XDG_CONFIG_HOME="$test_home/.config"

run_ctest=(ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600)
status=0
if [ -n "${DISPLAY:-}" ] && [ "${CI:-}" != "true" ]; then
  "${run_ctest[@]}" "$@" || status=$?
else
  # -noreset: the server does not start over each time its last program leaves (a program that
  # connects at that moment is dropped and cannot start its toolkit).
  xvfb-run -a -s "-screen 0 1920x1200x24 -noreset" "${run_ctest[@]}" "$@" || status=$?
fi
if [ "$status" -ne 0 ]; then
  # The end of the run shows why each failed test failed, not only its name.
  /usr/bin/python3 "$here/scripts/failed_test_output.py" "$build" 80 || true
fi
exit "$status"
