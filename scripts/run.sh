#!/usr/bin/env bash
# Sets up, builds and starts Veilpix. With no argument it opens a short sample video with faces.
# Usage: scripts/run.sh [media-file]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEILPIX_BUILD_DIR:-$here/build}"
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh"

media="${1:-}"
if [ -z "$media" ]; then
  bash "$here/scripts/make-fixtures.sh" "$build/fixtures" "$here/../shared" >/dev/null
  [ -f "$build/fixtures/face_zoom.mp4" ] && media="$build/fixtures/face_zoom.mp4"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found. Veilpix is a desktop program; to run it without a screen use:" >&2
  echo "  xvfb-run -a -s '-screen 0 1920x1080x24' env GDK_BACKEND=x11 $build/bin/veilpix ${media}" >&2
  exit 1
fi
exec "$build/bin/veilpix" ${media:+"$media"}
