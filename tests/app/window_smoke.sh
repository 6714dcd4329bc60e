#!/usr/bin/env bash
# Starts the program with a private per-user folder, waits for its window, takes a screenshot of
# the screen and checks that it is not blank.
set -u
prog="$1"; shot="$2"
if [ -z "${DISPLAY:-}" ]; then echo "no display: run under xvfb-run -a"; exit 1; fi
# The program refuses to start without the detector model (from the shared folder): skipped (77).
model="$(dirname "$prog")/data/data6l.dat"
if [ ! -f "$model" ]; then echo "skipped: the detector model is absent at $model"; exit 77; fi
tmp="$(mktemp -d)"
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
mkdir -m 700 -p "$tmp/run"
HOME="$tmp" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/run" "$prog" >"$tmp/out.log" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Veilpix'; then break; fi
  if ! kill -0 "$pid" 2>/dev/null; then echo "the program ended early:"; cat "$tmp/out.log"; exit 1; fi
  sleep 0.2
done
mkdir -p "$(dirname "$shot")"
# Start-up (splash, model warm-up) may take a while on a busy machine: wait until the screen shows
# something, up to about 40 seconds.
sd=0
for _ in $(seq 1 80); do
  import -window root "$shot" || { echo "screenshot failed"; exit 1; }
  sd=$(convert "$shot" -colorspace Gray -format '%[fx:standard_deviation]' info:)
  awk -v s="$sd" 'BEGIN { exit !(s > 0.01) }' && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
echo "screenshot $shot, grey standard deviation $sd"
awk -v s="$sd" 'BEGIN { exit !(s > 0.01) }' || { echo "the screen is blank"; cat "$tmp/out.log"; exit 1; }
kill -0 "$pid" 2>/dev/null || { echo "the program ended:"; cat "$tmp/out.log"; exit 1; }
echo "window shown"
