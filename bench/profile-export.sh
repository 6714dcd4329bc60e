#!/bin/bash
# Where the export's time goes, beside the playback worker's: runs the export benchmark of a built
# tree under the system profiler (every thread of the program and of its ffmpeg children, sampled
# 499 times a second) and prints, for the unpaced playback and for the export, each thread's share
# of a core and what it ran (its libraries). Needs `perf` (Debian: linux-perf) and a display or
# xvfb-run. Measure on an idle machine.
#
#   bench/profile-export.sh [build folder]        (default: build)
set -u
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)" || { echo "no build folder: ${1:-$here/build}" >&2; exit 2; }
command -v perf >/dev/null || { echo "needs perf (apt-get install linux-perf)" >&2; exit 2; }
logs="$build/bench-logs"
mkdir -p "$logs"
runner=()
if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "no display and no xvfb-run" >&2; exit 2; }
  runner=(xvfb-run -a -s "-screen 0 1920x1200x24 -noreset")
  export GDK_BACKEND=x11 NO_AT_BRIDGE=1
fi
data="$logs/export-profile.data"
"${runner[@]}" perf record -q -F 499 -s -o "$data" -- "$build/bin/app_bench_export" >"$logs/export-profile.log" 2>&1 ||
  { echo "the benchmark failed: see $logs/export-profile.log" >&2; exit 1; }
grep -E '^  (export|playback)' "$logs/export-profile.log"
perf script -i "$data" -F comm,pid,tid,time,ip,dso 2>/dev/null | /usr/bin/python3 -c '
import collections, re, sys
samples = []  # (time, comm, pid, tid, library)
for line in sys.stdin:
    m = re.match(r"\s*(.+?)\s+(\d+)/(\d+)\s+([\d.]+):\s+\S+\s+\((.*)\)\s*$", line)
    if m:
        samples.append((float(m.group(4)), m.group(1), int(m.group(2)), int(m.group(3)), m.group(5).split("/")[-1]))
if not samples:
    sys.exit("no samples")
program = min(samples)[2]  # the benchmark runs first (process numbers may wrap around)
def window(names):
    times = [s[0] for s in samples if s[2] == program and s[1] in names]
    return (min(times), max(times)) if times else None
phases = [("playback, unpaced (the worker detects and renders, the window paints)", window({"playback"})),
          ("export (detect, render, write; ffmpeg encodes)", window({"export-detect", "export-render", "export-write"}))]
for title, span in phases:
    if not span:
        print("\n%s: no samples" % title)
        continue
    t0, t1 = span
    threads = collections.defaultdict(collections.Counter)
    for t, comm, pid, tid, lib in samples:
        if t0 <= t <= t1:
            threads[(pid, tid, comm)][lib] += 1
    seconds = t1 - t0
    total = sum(sum(c.values()) for c in threads.values())
    print("\n%s: %.1f s, %.2f cores busy" % (title, seconds, total / 499.0 / seconds))
    # A named thread stands by itself (the busiest of a name: threads it started inherit its name);
    # the others are grouped by the library they run most, leaving the kernel and libc aside.
    busiest = {}
    for (pid, tid, comm), libs in threads.items():
        n = sum(libs.values())
        if n > busiest.get((pid, comm), (0, 0))[0]:
            busiest[(pid, comm)] = (n, tid)
    groups = collections.defaultdict(lambda: [0, collections.Counter(), 0])
    for (pid, tid, comm), libs in threads.items():
        own = [lib for lib, _ in libs.most_common() if lib not in ("[kernel.kallsyms]", "libc.so.6")]
        who = "program" if pid == program else "ffmpeg"
        if tid == pid:
            key = who + " main thread"
        elif comm not in ("app_bench_expor", "ffmpeg") and not comm.startswith(":") and busiest[(pid, comm)][1] == tid:
            key = who + " " + comm
        else:
            key = who + " threads mostly in " + (own[0] if own else "the kernel")
        g = groups[key]
        g[0] += sum(libs.values())
        g[1].update(libs)
        g[2] += 1
    for key, (n, libs, count) in sorted(groups.items(), key=lambda kv: -kv[1][0]):
        if n < 0.01 * total:
            continue
        share = ", ".join("%s %d%%" % (lib, 100 * v // n) for lib, v in libs.most_common(3))
        print("  %-52s %2d thread%s %5.2f cores  %s" % (key, count, " " if count == 1 else "s", n / 499.0 / seconds, share))
'
