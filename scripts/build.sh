#!/usr/bin/env bash
# Configures and builds the project into build/ (or $VEILPIX_BUILD_DIR).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEILPIX_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -G Ninja ${VEILPIX_CMAKE_ARGS:-}
cmake --build "$build" -j "$(nproc)"
