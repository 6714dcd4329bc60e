#!/bin/bash
# Runs every benchmark of a built tree (it builds nothing) and prints one table of their result
# rows: stage, figure, anchor, ratio, goal, met. Each benchmark's whole output is kept in
# <build>/bench-logs/<name>.log. Measure on an idle machine: under load the ratios mislead.
#
#   bench/run-all.sh [build folder]        (default: build)
#
# The window benchmarks run on the current display, or under xvfb-run when there is none.
set -u
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)" || { echo "no build folder: ${1:-$here/build}" >&2; exit 2; }
bin="$build/bin"
logs="$build/bench-logs"
mkdir -p "$logs"

# name | needs a window (yes/no) | program and arguments (in $bin)
benches=(
  "detector|no|detector_bench"
  "render|no|app_bench_render"
  "decode|no|codec_bench_decode_speed"
  "open|no|codec_bench_open_speed"
  "memory|no|codec_bench_memory"
  "playback|yes|app_bench_playback 5"
  "export|yes|app_bench_export"
)

window_runner=()
if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "no display and no xvfb-run for the window benchmarks" >&2; exit 2; }
  window_runner=(xvfb-run -a -s "-screen 0 1920x1200x24 -noreset")
  export GDK_BACKEND=x11 NO_AT_BRIDGE=1
fi

rows=()
missing=()
for entry in "${benches[@]}"; do
  IFS='|' read -r name window command <<<"$entry"
  read -r -a argv <<<"$command"
  program="$bin/${argv[0]}"
  if [ ! -x "$program" ]; then
    missing+=("$name (${argv[0]} not built)")
    continue
  fi
  runner=()
  [ "$window" = yes ] && runner=("${window_runner[@]}")
  echo "running $name ..." >&2
  start=$(date +%s)
  "${runner[@]}" "$program" "${argv[@]:1}" >"$logs/$name.log" 2>&1
  status=$?
  echo "  $name: exit $status, $(( $(date +%s) - start )) s, log $logs/$name.log" >&2
  found=0
  while IFS= read -r line; do
    rows+=("${line#RESULT }")
    found=1
  done < <(grep '^RESULT |' "$logs/$name.log")
  [ $found = 1 ] || missing+=("$name (exit $status, no result rows: see its log)")
done

echo
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), load $(cut -d' ' -f1-3 /proc/loadavg), $(date -u '+%Y-%m-%d %H:%M UTC')"
echo
echo "| stage | figure | anchor | ratio | goal | met |"
echo "|---|---|---|---|---|---|"
for row in "${rows[@]}"; do echo "$row |"; done
for m in "${missing[@]}"; do echo "not measured: $m"; done
[ ${#missing[@]} -eq 0 ]
