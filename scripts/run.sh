#!/usr/bin/env bash
# Sets up, builds and starts Veilpix. With no argument it opens a short sample video with faces.
# Usage: scripts/run.sh [media-file]
# Before anything is built it checks what the program cannot start without: a display, and the
# detector model in ../shared/models/ beside this folder.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEILPIX_BUILD_DIR:-$here/build}"
shared="$here/../shared"
model="$shared/models/yolov8-face-lite-t.onnx"

if [ ! -f "$model" ]; then
  echo "The face detector model is missing: $(readlink -m "$model") does not exist." >&2
  echo "Put the model file there (a folder 'shared' beside this clone, holding models/ and fixtures/);" >&2
  echo "the build copies it to $build/bin/data/data6l.dat. Without it Veilpix refuses to start." >&2
  exit 1
fi
media="${1:-}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found. Veilpix is a desktop program; to run it without a screen use:" >&2
  echo "  xvfb-run -a -s '-screen 0 1920x1080x24' env GDK_BACKEND=x11 $0 ${media}" >&2
  exit 1
fi

bash "$here/scripts/setup.sh"
# Only the program and what it needs to start: the program folder (data, runtime library) and the
# compiled catalogs, and the layer panels' demo (build/bin/panels_demo) for a person to try; the
# tests and benchmarks are built by scripts/test.sh.
bash "$here/scripts/build.sh" veilpix catalogs panels_demo

if [ -z "$media" ]; then
  bash "$here/scripts/make-fixtures.sh" "$build/fixtures" "$shared" >/dev/null
  [ -f "$build/fixtures/face_zoom.mp4" ] && media="$build/fixtures/face_zoom.mp4"
fi
exec "$build/bin/veilpix" ${media:+"$media"}
