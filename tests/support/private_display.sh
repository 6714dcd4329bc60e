#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, so that GUI tests that move the pointer,
# take the keyboard focus or read the screen back can run side by side.
# VEILPIX_SHARED_DISPLAY=1 runs the command on the current display instead.
# VEILPIX_WINDOW_MANAGER=openbox starts that window manager on the display first and waits until
# it manages the screen (a test that needs one fails when it cannot be started).
set -u
if [ "${VEILPIX_SHARED_DISPLAY:-}" = 1 ] || ! command -v Xvfb >/dev/null 2>&1; then
  exec "$@"
fi
tmp="$(mktemp -d)"
mkfifo "$tmp/display"
# -displayfd makes the server pick a free display number itself and write it to us.
# VEILPIX_SCREEN_SIZE (width x height, 1920x1200 by default) sets the size of the screen.
# The server's own output goes to its log, never to the test's output (a server that outlived
# the script would keep that open, and the test's runner would wait for it).
Xvfb -displayfd 3 -screen 0 "${VEILPIX_SCREEN_SIZE:-1920x1200}x24" -nolisten tcp -noreset 3>"$tmp/display" \
  >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
number=""
read -r -t 20 number <"$tmp/display"
if [ -z "$number" ]; then
  echo "private_display: the virtual display did not start:" >&2
  cat "$tmp/xvfb.log" >&2
  kill "$xvfb" 2>/dev/null
  rm -rf "$tmp"
  exit 1
fi
export DISPLAY=":$number" GDK_BACKEND=x11 NO_AT_BRIDGE=1
wm=""
if [ -n "${VEILPIX_WINDOW_MANAGER:-}" ]; then
  "$VEILPIX_WINDOW_MANAGER" >"$tmp/wm.log" 2>&1 &
  wm=$!
  # A window manager announces itself on the root window.
  for _ in $(seq 1 500); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.02
  done
  if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    echo "private_display: the window manager $VEILPIX_WINDOW_MANAGER did not start:" >&2
    cat "$tmp/wm.log" >&2
    kill "$wm" "$xvfb" 2>/dev/null
    rm -rf "$tmp"
    exit 1
  fi
fi
# Ends a process of ours: asked first, killed when it has not ended within 10 s (said on the
# standard error, with the test's result kept).
stop() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 1 500); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.02
  done
  if kill -0 "$1" 2>/dev/null; then
    echo "private_display: $2 did not end within 10 s and was killed" >&2
    kill -KILL "$1" 2>/dev/null
  fi
  wait "$1" 2>/dev/null
}
"$@"
rc=$?
[ -n "$wm" ] && stop "$wm" "the window manager"
stop "$xvfb" "the virtual display"
rm -rf "$tmp"
exit $rc
