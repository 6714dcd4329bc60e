#!/usr/bin/env bash
# The whole program as a child process under a display, each run with its own HOME:
# default geometry, the single-instance refusal (one per per-user folder, whatever the runtime
# folder), the model check in both data folders, the first-run language dialog and the restart
# after a language change, screenshots in two languages.
set -u
prog="$(readlink -f "$1")"; artifacts="$2"
if [ -z "${DISPLAY:-}" ]; then echo "no display: run under xvfb-run -a"; exit 1; fi
command -v xdotool >/dev/null || { echo "xdotool is missing (scripts/setup.sh installs it)"; exit 1; }
progdir="$(dirname "$prog")"
root="$(mktemp -d)"
pids=()
mounts=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; done
  rm -rf "$root"
}
trap cleanup EXIT
failures=0
# A window is closed as a window manager would: with a WM_DELETE_WINDOW message.
cat > "$root/close_window.c" <<'CEOF'
#include <X11/Xlib.h>
#include <stdlib.h>
int main(int argc, char** argv) {
    Display* d = XOpenDisplay(NULL);
    if (!d || argc < 2) return 1;
    XEvent e = {0};
    e.xclient.type = ClientMessage;
    e.xclient.window = (Window)strtoul(argv[1], NULL, 0);
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
    XCloseDisplay(d);
    return 0;
}
CEOF
cc -o "$root/close_window" "$root/close_window.c" -lX11 || { echo "cannot build the window-closing helper"; exit 1; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# The program refuses to start without the detector model (from the shared folder): the cases that
# need a started program are skipped then, and so is the test (exit code 77) unless another case failed.
model="$progdir/data/data6l.dat"
skipped() { echo "skipped: $* needs the detector model, absent at $model"; }
pass() { echo "ok: $*"; }

# Windows whose title is exactly the given text.
find_windows() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null; }
wait_window() {  # title, seconds -> prints the window id
  local end=$((SECONDS + $2))
  while [ $SECONDS -lt $end ]; do
    local w; w=$(find_windows "$1" | head -n1)
    if [ -n "$w" ]; then echo "$w"; return 0; fi
    sleep 0.2
  done
  return 1
}
wait_pid_window() {  # pid, seconds -> the first visible window of that process
  local end=$((SECONDS + $2))
  while [ $SECONDS -lt $end ]; do
    local w; w=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n1)
    if [ -n "$w" ]; then echo "$w"; return 0; fi
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}
press_return() { sleep 0.5; xdotool windowfocus --sync "$1" 2>/dev/null; xdotool key Return; }
# Programs started from this run's home (the restarted one is not a child of this script).
programs_of() {  # home
  local p
  for p in $(pgrep -x veilpix); do
    tr '\0' '\n' < "/proc/$p/environ" 2>/dev/null | grep -qxF "HOME=$1" && echo "$p"
  done
}
wait_gone() {  # pid, seconds
  local end=$((SECONDS + $2))
  while [ $SECONDS -lt $end ]; do kill -0 "$1" 2>/dev/null || return 0; sleep 0.2; done
  return 1
}
new_home() { local h="$root/$1"; mkdir -p "$h/config/veilpix"; mkdir -m 700 -p "$h/run"; echo "$h"; }
start() {  # home, working folder, program, [lang] -> pid in $started
  ( cd "$2" && HOME="$1" XDG_CONFIG_HOME="$1/config" XDG_RUNTIME_DIR="$1/run" LANG="${4:-C.UTF-8}" LANGUAGE= LC_ALL= \
      exec "$3" >"$1/out.log" 2>&1 ) &
  started=$!
  pids+=("$started")
}
stop() { kill "$1" 2>/dev/null; wait "$1" 2>/dev/null; }
# The same start with a runtime folder of the caller's choice ("" leaves XDG_RUNTIME_DIR unset) and
# the output in a log of its own.
start_in() {  # runtime folder, home, log -> pid in $started
  ( cd "$root" && if [ -n "$1" ]; then export XDG_RUNTIME_DIR="$1"; else unset XDG_RUNTIME_DIR; fi
    HOME="$2" XDG_CONFIG_HOME="$2/config" LANG=C.UTF-8 LANGUAGE= LC_ALL= exec "$prog" >"$3" 2>&1 ) &
  started=$!
  pids+=("$started")
}
# A second start on the per-user folder of a running program is refused once, ends, and leaves
# the running program's stream copies alone.
second_refused() {  # what, runtime folder, home
  local user="$3/config/veilpix" log="$3/second-$RANDOM.log" m
  echo x > "$user/_plovex_video_1.mp4"; echo x > "$user/_plovex_video_2.m4a"
  start_in "$2" "$3" "$log"; local second=$started
  if m=$(wait_pid_window "$second" 20) && [ "$(xdotool getwindowname "$m" 2>/dev/null)" != Veilpix ]; then
    press_return "$m"
    if wait_gone "$second" 10; then pass "$1: the second start is refused"
    else fail "$1: the second start still runs after its refusal"; stop "$second"; fi
  else
    fail "$1: no refusal for the second start: $(cat "$log")"; stop "$second"
  fi
  [ "$(find_windows Veilpix | wc -l)" = 1 ] || fail "$1: two main windows run at once"
  [ -f "$user/_plovex_video_1.mp4" ] && [ -f "$user/_plovex_video_2.m4a" ] \
    && pass "$1: the running program's stream copies are still there" \
    || fail "$1: the second start removed the running program's stream copies"
}
# A folder made read-only by a read-only bind mount over itself (root may write a folder without
# write bits, but not a read-only mount); false, saying why, where mounting is refused.
mount_read_only() {  # folder
  local why
  if why=$(mount --bind "$1" "$1" 2>&1); then
    mounts+=("$1")
    why=$(mount -o remount,bind,ro "$1" 2>&1) && return 0
  fi
  echo "skipped: cannot mount $1 read-only here: $why"; return 1
}

# 1. No configuration file: 1280 x 720, centred on the 1920 x 1200 screen.
if [ ! -f "$model" ]; then skipped "the default geometry and the single-instance refusal"; else
home=$(new_home one)
printf en > "$home/config/veilpix/language.txt"
# A lock file left by a power loss, holding the id of a live unrelated process: no refusal.
echo $$ > "$home/run/MyApp-$(id -un)"
# What a run that was killed left in the per-user folder: this program's temporaries go at the
# start, once the instance lock is taken; nothing else does.
user="$home/config/veilpix"
for f in _plovex_video_1.mp4 _plovex_video_2.m4a _plovex_image_000001.png tmp.png tmp.gif keep.txt; do
  echo x > "$user/$f"
done
start "$home" "$root" "$prog"; first=$started
if w=$(wait_window Veilpix 30); then
  sleep 1.5
  left=$(cd "$user" && ls _plovex_* tmp.png tmp.gif 2>/dev/null | tr '\n' ' ')
  if [ -z "$left" ] && [ -f "$user/keep.txt" ]; then pass "stale temporaries removed at the start"
  else fail "after the start the per-user folder still holds '$left' (keep.txt: $(ls "$user/keep.txt" 2>&1))"; fi
  # The running program's own temporary, which a refused second start must leave alone.
  echo x > "$user/_plovex_video_2.m4a"
  geo=$(xwininfo -id "$w")
  x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$geo"); y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$geo")
  ww=$(awk '/Width:/ {print $2}' <<<"$geo"); hh=$(awk '/Height:/ {print $2}' <<<"$geo")
  sw=$(xwininfo -root | awk '/Width:/ {print $2}'); sh=$(xwininfo -root | awk '/Height:/ {print $2}')
  ex=$(( (sw - 1280) / 2 )); ey=$(( (sh - 720) / 2 ))
  if [ "$ww" = 1280 ] && [ "$hh" = 720 ] && [ "$x" = "$ex" ] && [ "$y" = "$ey" ]; then
    pass "default window ${ww}x${hh} at $x,$y"
  else
    fail "default window ${ww}x${hh} at $x,$y, expected 1280x720 at $ex,$ey"
  fi
  mkdir -p "$artifacts"
  import -window root "$artifacts/startup-main-en.png" 2>/dev/null
  grep -q "AI face detector initialization failed" "$home/out.log" && fail "detector failed: $(cat "$home/out.log")"

  # 2. A second start by the same user while the first runs is refused once.
  start "$home" "$root" "$prog"; second=$started
  if m=$(wait_pid_window "$second" 20); then
    [ "$(xdotool search --onlyvisible --pid "$second" 2>/dev/null | wc -l)" = 1 ] || fail "more than one refusal box"
    press_return "$m"
    if wait_gone "$second" 10; then pass "second instance refused and ended"
    else fail "second instance still running after its refusal"; stop "$second"; fi
    [ -f "$user/_plovex_video_2.m4a" ] && pass "the refused start left the running program's temporaries" \
      || fail "the refused second start removed the running program's temporary file"
  else
    fail "no refusal box for the second instance"; stop "$second"
  fi
  [ "$(find_windows Veilpix | wc -l)" = 1 ] || fail "a second main window appeared"
else
  fail "no main window: $(cat "$home/out.log")"
fi
stop "$first"
fi

# 2b. The lock's name is taken by a FIFO: the lock cannot be taken, the start says so, naming the
#     file, and ends without touching the per-user folder.
home=$(new_home twob); printf en > "$home/config/veilpix/language.txt"
lockname="$home/run/MyApp-$(id -un)"
mkfifo "$lockname"
echo x > "$home/config/veilpix/_plovex_video_1.mp4"
start "$home" "$root" "$prog"; p=$started
if m=$(wait_pid_window "$p" 20); then
  title=$(xdotool getwindowname "$m" 2>/dev/null)
  press_return "$m"
  if wait_gone "$p" 10; then pass "a FIFO under the lock's name refuses the start"
  else fail "the program runs with a FIFO under the lock's name"; stop "$p"; fi
  [ -z "$(find_windows Veilpix)" ] || fail "a main window appeared with a FIFO under the lock's name ($title)"
  [ -f "$home/config/veilpix/_plovex_video_1.mp4" ] || fail "the refused start removed a temporary file"
  [ -p "$lockname" ] || fail "the FIFO under the lock's name was replaced"
else
  fail "no refusal with a FIFO under the lock's name: $(cat "$home/out.log")"; stop "$p"
fi

# 2c. One lock per per-user folder, whatever the runtime folder: a start with another runtime
#     folder, and one without any, is refused while the first runs.
if [ ! -f "$model" ]; then skipped "a second start with another runtime folder"; else
home=$(new_home twoc); printf en > "$home/config/veilpix/language.txt"
start_in "$home/run" "$home" "$home/first.log"; first=$started
if wait_window Veilpix 30 >/dev/null; then
  sleep 1
  mkdir -m 700 -p "$home/run2"
  second_refused "another runtime folder" "$home/run2" "$home"
  second_refused "no runtime folder" "" "$home"
else
  fail "no main window for the first start: $(cat "$home/first.log")"
fi
stop "$first"

# 2d. A read-only runtime folder: the lock in the per-user folder still refuses a second start.
home=$(new_home twod); printf en > "$home/config/veilpix/language.txt"
if mount_read_only "$home/run"; then
  start_in "$home/run" "$home" "$home/first.log"; first=$started
  if wait_window Veilpix 30 >/dev/null; then
    sleep 1
    second_refused "a read-only runtime folder" "$home/run" "$home"
  else
    fail "no main window with a read-only runtime folder: $(cat "$home/first.log")"
  fi
  stop "$first"
fi

# 2e. A per-user folder that cannot hold the lock (read-only): the start goes on, says so on the
#     standard error and removes nothing.
home=$(new_home twoe); user="$home/config/veilpix"; printf en > "$user/language.txt"
if mount_read_only "$user"; then
  start_in "$home/run" "$home" "$home/first.log"; first=$started
  if wait_window Veilpix 30 >/dev/null; then
    sleep 1
    grep -qF "The lock $user/MyApp-$(id -un) cannot be taken" "$home/first.log" \
      && grep -q "removes nothing" "$home/first.log" \
      && pass "a per-user folder without the lock: the start goes on and says so" \
      || fail "a per-user folder without the lock: nothing said on the standard error: $(cat "$home/first.log")"
  else
    fail "no main window with a read-only per-user folder: $(cat "$home/first.log")"
  fi
  stop "$first"
fi
fi

# A program folder of our own: the program and the runtime library, without data/.
bare="$root/bare"; mkdir -p "$bare"
cp "$prog" "$bare/veilpix"
[ -f "$progdir/libonnxruntime.so.1" ] && cp "$progdir/libonnxruntime.so.1" "$bare/"
[ -d "$progdir/Languages" ] && cp -r "$progdir/Languages" "$bare/"

# 3. No model anywhere: refused.
home=$(new_home three); printf en > "$home/config/veilpix/language.txt"
empty="$root/empty"; mkdir -p "$empty"
start "$home" "$empty" "$bare/veilpix"; p=$started
if m=$(wait_pid_window "$p" 20); then
  press_return "$m"
  if wait_gone "$p" 10; then pass "missing model refused"; else fail "program still running without a model"; stop "$p"; fi
  [ -z "$(find_windows Veilpix)" ] || fail "a main window appeared without a model"
  # The reason and both places looked in reach the standard error too.
  for where in "$bare/data/data6l.dat" "$empty/data/data6l.dat"; do
    grep -qF "$where" "$home/out.log" && pass "missing model names $where" \
      || fail "the missing-model report does not name $where: $(cat "$home/out.log")"
  done
else
  fail "no refusal without a model: $(cat "$home/out.log")"; xwininfo -root -tree | grep -i '"' | head; stop "$p"
fi

# 4. The model only under ./data/ of the current folder: loaded from there.
if [ -f "$progdir/data/data6l.dat" ]; then
  home=$(new_home four); printf en > "$home/config/veilpix/language.txt"
  work="$root/work"; mkdir -p "$work/data"; cp "$progdir/data/data6l.dat" "$work/data/"
  VEILPIX_DETECTOR_LOG=info start "$home" "$work" "$bare/veilpix"; p=$started
  if wait_window Veilpix 30 >/dev/null; then
    sleep 1
    [ "$(xdotool search --onlyvisible --pid "$p" 2>/dev/null | wc -l)" = 1 ] || fail "another window besides the main one with the model under ./data/"
    if grep -q "Warm up done" "$home/out.log"; then pass "model found under ./data/ and loaded"
    else fail "the model under ./data/ was not loaded: $(cat "$home/out.log")"; fi
  else
    fail "no main window with the model under ./data/: $(cat "$home/out.log")"
  fi
  stop "$p"
else
  skipped "loading the model from ./data/"
fi

# 5. First run: the language file is made from the system's language, the language dialog opens;
#    choosing German there (OK: "Veilpix will restart") ends this start and starts the program
#    again at once, now in German.
if [ ! -f "$model" ]; then skipped "the first-run language dialog and the restart"; else
home=$(new_home five); rm -f "$home/config/veilpix/language.txt"
start "$home" "$root" "$prog" C.UTF-8; p=$started
if d=$(wait_window Language 30); then
  sleep 0.5
  [ "$(cat "$home/config/veilpix/language.txt")" = en ] || fail "first run wrote '$(cat "$home/config/veilpix/language.txt")'"
  # Dialog layout: the first language row and the OK button (centred with Cancel).
  eval "$(xdotool getwindowgeometry --shell "$d")"
  xdotool mousemove --sync $((X + 20)) $((Y + 67)) click 1; sleep 0.3
  xdotool mousemove --sync $((X + (WIDTH - 130) / 2 + 25)) $((Y + 298)) click 1; sleep 0.5
  if [ "$(cat "$home/config/veilpix/language.txt")" = de ]; then pass "German chosen in the first-run dialog"
  else fail "language file holds '$(cat "$home/config/veilpix/language.txt")' after the dialog"; fi
  if wait_gone "$p" 15; then
    end=$((SECONDS + 30)); restarted=""
    while [ $SECONDS -lt $end ] && [ -z "$restarted" ]; do
      restarted=$(programs_of "$home" | head -n1); sleep 0.3
    done
    if [ -n "$restarted" ]; then
      pids+=("$restarted")
      if wait_window Veilpix 30 >/dev/null; then
        sleep 2
        pass "restarted at once after the language change"
        import -window root "$artifacts/startup-main-de.png" 2>/dev/null
        [ -z "$(find_windows Language)" ] && [ -z "$(find_windows Sprache)" ] || fail "the restart showed the language dialog again"
        [ "$(programs_of "$home" | wc -l)" = 1 ] || fail "more than one program after the restart"
        # The restarted program ends for good when its window is closed.
        "$root/close_window" "$(wait_window Veilpix 5)"
        if wait_gone "$restarted" 15; then
          sleep 2
          [ -z "$(programs_of "$home")" ] && pass "the restarted program ends without starting again" \
            || fail "closing the restarted program started it again"
        else
          fail "the restarted program did not end when its window was closed"
        fi
      else
        fail "the restarted program shows no window"
      fi
      kill "$restarted" 2>/dev/null
    else
      fail "the program did not start again"
    fi
  else
    fail "the first run did not end after OK with another language"; stop "$p"
  fi
else
  fail "no first-run language dialog: $(cat "$home/out.log")"; stop "$p"
fi
fi

echo "$failures failures"
[ $failures -eq 0 ] || exit 1
[ -f "$model" ] || exit 77
