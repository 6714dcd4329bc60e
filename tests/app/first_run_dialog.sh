#!/usr/bin/env bash
# The first run as a user meets it, with or without a window manager (private_display.sh starts
# one when VEILPIX_WINDOW_MANAGER names it): the language dialog comes above the main window it
# blocks, has the keyboard focus and shows its own picture; after Cancel the start goes on and opens
# the file named on the command line; the whole start prints nothing on the terminal; on another
# first run, OK with another language starts the program again at once, in that language, with the
# file; and a later start with a photo it does not read (HEIC) shows its message box centred on the
# main window.
# Usage: first_run_dialog.sh PROGRAM MEDIA ARTIFACT-PREFIX
set -u
prog="$(readlink -f "$1")"; media="$2"; shot="$3"
if [ -z "${DISPLAY:-}" ]; then echo "no display: run under tests/support/private_display.sh"; exit 1; fi
command -v xdotool >/dev/null || { echo "xdotool is missing (scripts/setup.sh installs it)"; exit 1; }
model="$(dirname "$prog")/data/data6l.dat"
if [ ! -f "$model" ]; then echo "skipped: the detector model is absent at $model"; exit 77; fi
[ -f "$media" ] || { echo "the test video $media is missing"; exit 1; }
tmp="$(mktemp -d)"
pid=""
again=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$again" ] && kill "$again" 2>/dev/null; rm -rf "$tmp"' EXIT
mkdir -p "$tmp/config" && mkdir -m 700 "$tmp/run"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
window_of() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }
wait_for() {  # title pattern, seconds -> window id
  local end=$((SECONDS + $2)) w
  while [ $SECONDS -lt $end ]; do
    w=$(window_of "$1"); [ -n "$w" ] && { echo "$w"; return 0; }
    [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}
hex() { printf '0x%x' "$1"; }
# The window's place and size on the screen as shell assignments PX=, PY=, PW=, PH= for prefix P.
geometry() {  # window, prefix
  xwininfo -id "$1" | awk -v p="${2:-}" '/Absolute upper-left X/ {print p "X=" $4} /Absolute upper-left Y/ {print p "Y=" $4}
    /Width:/ {print p "W=" $2} /Height:/ {print p "H=" $2}'
}
# Centred on the main window it blocks (within the window manager's frame), not at a corner of the
# screen: the window at X, Y (W x H) on the main window.
check_centred() {  # what, main window
  local MX MY MW MH
  eval "$(geometry "$2" M)"
  local dx=$(( (X + W / 2) - (MX + MW / 2) )) dy=$(( (Y + H / 2) - (MY + MH / 2) ))
  if [ ${dx#-} -le 40 ] && [ ${dy#-} -le 40 ]; then echo "ok: $1 is centred on the main window ($wm)"
  else fail "$1 at ${X},${Y} (${W}x${H}) is not centred on the main window at ${MX},${MY} (${MW}x${MH}) ($wm)"; fi
}

( cd "$tmp" && HOME="$tmp" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/run" LANG=C.UTF-8 LANGUAGE= LC_ALL= \
    exec "$prog" "$media" >"$tmp/out.log" 2>&1 ) &
pid=$!
wm="no window manager"; [ -n "${VEILPIX_WINDOW_MANAGER:-}" ] && wm="$VEILPIX_WINDOW_MANAGER"
if ! dialog=$(wait_for Language 60); then
  echo "FAIL: no language dialog on the first run ($wm):"; cat "$tmp/out.log"; exit 1
fi
# (A search meets windows going away, such as the splash screen, and may find nothing: it is tried again.)
main=$(wait_for Veilpix 10) || { echo "FAIL: no main window beside the language dialog"; exit 1; }
sleep 1.5

# Stacking, bottom to top: the window manager's list, or without one the X server's own order
# (xwininfo lists the top window first).
if xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | grep -q 'window id'; then
  order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/, /\n/g')
else
  order=$(xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}' | tac)
fi
position() { grep -nx "$(hex "$1")" <<<"$order" | cut -d: -f1; }
pd=$(position "$dialog"); pm=$(position "$main")
if [ -n "$pd" ] && [ -n "$pm" ] && [ "$pd" -gt "$pm" ]; then echo "ok: the language dialog is above the main window ($wm)"
else fail "the language dialog ($(hex "$dialog"), place ${pd:-none}) is not above the main window ($(hex "$main"), place ${pm:-none}) ($wm): $(tr '\n' ' ' <<<"$order")"; fi

focus=$(xdotool getwindowfocus 2>/dev/null)
if [ "$focus" = "$dialog" ]; then echo "ok: the language dialog has the keyboard focus"
else fail "the keyboard focus is on $(hex "${focus:-0}"), not on the language dialog $(hex "$dialog")"; fi
if xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | grep -q 'window id'; then
  active=$(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //')
  [ "$((active))" = "$dialog" ] && echo "ok: the window manager made the dialog active" \
    || fail "the active window is $active, not the language dialog $(hex "$dialog")"
fi

# What the screen shows where the dialog is: its own background (the theme's window background,
# 53,53,53) over most of it, not the main window's picture.
eval "$(geometry "$dialog")"
check_centred "the language dialog" "$main"

mkdir -p "$(dirname "$shot")"
import -window root "$shot-dialog.png" 2>/dev/null || fail "no screenshot"
share=$(convert "$shot-dialog.png" -crop "${W}x${H}+${X}+${Y}" +repage -fill white -opaque 'rgb(53,53,53)' \
  -fill black +opaque white -format '%[fx:mean]' info: 2>/dev/null)
if awk -v s="${share:-0}" 'BEGIN { exit !(s > 0.5) }'; then echo "ok: the dialog is drawn (background share $share)"
else fail "the dialog's place on the screen shows its background in only ${share:-no} of its pixels: not drawn"; fi

# Cancel (the second button of the row under the notice): the start goes on and opens the video.
xdotool mousemove --sync $((X + (W - 130) / 2 + 105)) $((Y + 298)) click 1
name=$(basename "$media")
if wait_for "Veilpix - $name" 60 >/dev/null; then
  echo "ok: after Cancel the start went on and opened $name"
  sleep 2
  import -window root "$shot-main.png" 2>/dev/null
else
  fail "after Cancel the video was not opened (window titles: $(xdotool search --onlyvisible --pid "$pid" getwindowname %@ 2>/dev/null | tr '\n' ' '))"
fi
[ -n "$(window_of Language)" ] && fail "the language dialog is still shown after Cancel"

# A normal start says nothing on the terminal.
kill -0 "$pid" 2>/dev/null || fail "the program ended"
if [ -s "$tmp/out.log" ]; then fail "the start printed on the terminal:"; sed 's/^/    /' "$tmp/out.log"
else echo "ok: nothing printed on the terminal"; fi
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=""

# Another first run: Deutsch, then OK. The dialog says the program restarts: it ends and a new start
# comes up at once in German, with the file named on the command line (before, the choice only
# came with a start after the user had closed the program).
rm -rf "$tmp/config" && mkdir -p "$tmp/config"
( cd "$tmp" && HOME="$tmp" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/run" LANG=C.UTF-8 LANGUAGE= LC_ALL= \
    exec "$prog" "$media" >"$tmp/out2.log" 2>&1 ) &
pid=$!
if dialog=$(wait_for Language 60); then
  sleep 1.5
  eval "$(geometry "$dialog")"
  xdotool mousemove --sync $((X + 50)) $((Y + 66)) click 1   # Deutsch, the first row
  sleep 0.5
  xdotool mousemove --sync $((X + (W - 130) / 2 + 20)) $((Y + 298)) click 1   # OK
  end=$((SECONDS + 30))
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.2; done
  if kill -0 "$pid" 2>/dev/null; then fail "after OK with another language the first start did not end"
  else
    pid=""
    echo "ok: after OK with another language the first start ended"
    if w=$(wait_for "Veilpix - $name" 60); then
      again=$(xdotool getwindowpid "$w" 2>/dev/null)
      echo "ok: the new start opened $name"
    else
      fail "no new start with $name came up after the language change"
    fi
    lang=$(cat "$tmp/config/veilpix/language.txt" 2>/dev/null)
    [ "$lang" = de ] && echo "ok: the language file says de" || fail "the language file says '${lang}', not de"
    [ -n "$again" ] && ! tr '\0' ' ' <"/proc/$again/cmdline" 2>/dev/null | grep -qF -- "$media" &&
      fail "the new start was not given $media: $(tr '\0' ' ' <"/proc/$again/cmdline")"
  fi
else
  fail "no language dialog on the second first run"
fi

# A later start (the language chosen) with a photo in a format the program does not read, a file of
# ISO media of brand heic: the message box that says so (a window without a title) comes centred on
# the main window.
[ -n "$pid" ] && { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=""; }
if [ -n "$again" ]; then  # not a child of this script: waited for by its process id
  kill "$again" 2>/dev/null
  end=$((SECONDS + 10)); while kill -0 "$again" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.2; done
  again=""
fi
rm -rf "$tmp/config" && mkdir -p "$tmp/config/veilpix" && printf en >"$tmp/config/veilpix/language.txt"
printf '\0\0\0\030ftypheic\0\0\0\0mif1heic' >"$tmp/photo.heic" && head -c 512 /dev/zero >>"$tmp/photo.heic"
( cd "$tmp" && HOME="$tmp" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/run" LANG=C.UTF-8 LANGUAGE= LC_ALL= \
    exec "$prog" "$tmp/photo.heic" >"$tmp/out3.log" 2>&1 ) &
pid=$!
box=""
if main=$(wait_for Veilpix 60); then
  end=$((SECONDS + 30))
  while [ -z "$box" ] && [ $SECONDS -lt $end ] && kill -0 "$pid" 2>/dev/null; do
    for w in $(xdotool search --onlyvisible --classname '^veilpix$' 2>/dev/null); do
      [ "$w" != "$main" ] && [ -z "$(xdotool getwindowname "$w" 2>/dev/null)" ] && box=$w
    done
    sleep 0.2
  done
fi
if [ -n "$box" ]; then
  sleep 1.5
  import -window root "$shot-message.png" 2>/dev/null
  eval "$(geometry "$box")"
  check_centred "the start-up message box" "$main"
else
  fail "no message box for the HEIC photo at the start ($wm): $(cat "$tmp/out3.log")"
fi

echo "$failures failures"
[ $failures -eq 0 ]
