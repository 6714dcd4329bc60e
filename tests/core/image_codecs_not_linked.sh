#!/usr/bin/env bash
# Usage: image_codecs_not_linked.sh <program>... <module>
# Fails when one of the programs loads OpenCV's image codecs at start (directly or through another
# library), or when the module (the last argument) does not. Each file's list of libraries is read
# whole before it is searched: a search that stops at its first match must not cut the listing
# short (its writer would end with SIGPIPE and read as a failure).
set -u
args=("$@")
module="${args[-1]}"
unset 'args[-1]'
status=0
libraries() {
  local listing
  if ! listing=$(ldd "$1" 2>&1); then
    echo "ldd cannot list the libraries of $1: $listing" >&2
    return 1
  fi
  printf '%s\n' "$listing"
}
for program in "${args[@]}"; do
  listing=$(libraries "$program") || { status=1; continue; }
  if grep -q 'libopencv_imgcodecs' <<<"$listing"; then
    echo "$program loads libopencv_imgcodecs at start:"
    grep 'libopencv_imgcodecs' <<<"$listing"
    status=1
  fi
done
if listing=$(libraries "$module"); then
  if ! grep -q 'libopencv_imgcodecs' <<<"$listing"; then
    echo "$module does not link libopencv_imgcodecs"
    status=1
  fi
else
  status=1
fi
exit $status
