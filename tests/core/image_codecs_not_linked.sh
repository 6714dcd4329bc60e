#!/usr/bin/env bash
# Usage: image_codecs_not_linked.sh <program>... <module>
# Fails when one of the programs loads OpenCV's image codecs at start (directly or through another
# library), or when the module (the last argument) does not.
set -uo pipefail
args=("$@")
module="${args[-1]}"
unset 'args[-1]'
status=0
for program in "${args[@]}"; do
  if ldd "$program" | grep -q 'libopencv_imgcodecs'; then
    echo "$program loads libopencv_imgcodecs at start:"
    ldd "$program" | grep 'libopencv_imgcodecs'
    status=1
  fi
done
if ! ldd "$module" | grep -q 'libopencv_imgcodecs'; then
  echo "$module does not link libopencv_imgcodecs"
  status=1
fi
exit $status
