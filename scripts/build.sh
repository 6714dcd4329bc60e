#!/usr/bin/env bash
# Configures the build folder build/ (or $VEILPIX_BUILD_DIR) when it has not been configured yet
# or when VEILPIX_CMAKE_ARGS asks for options, then builds the given targets (everything when none
# is given). Once configured, the build tool itself configures again when a CMakeLists.txt or a
# listed source folder changes, so a build with nothing changed does nothing (and keeps the build
# stamp of the last configure).
# Usage: scripts/build.sh [target...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEILPIX_BUILD_DIR:-$here/build}"
if [ ! -f "$build/build.ninja" ] || [ ! -f "$build/CMakeCache.txt" ] || [ -n "${VEILPIX_CMAKE_ARGS:-}" ]; then
  cmake -S "$here" -B "$build" -G Ninja ${VEILPIX_CMAKE_ARGS:-}
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
