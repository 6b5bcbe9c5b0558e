#!/usr/bin/env bash
# Runs every benchmark program in the given folder. The drawing benchmark needs a display: without one it
# runs on a virtual X server of 1920 x 1080 (Mesa's software OpenGL), as the screenshot tests do. It runs
# twice: with the renderer's threads as Mesa chooses them, then held to two (LP_NUM_THREADS=2, for it and
# for glxgears alike).
set -euo pipefail
dir="$1"
for b in "$dir"/bench_*; do
  [ -x "$b" ] || continue
  if [ "$(basename "$b")" = bench_frame_render ]; then
    for threads in "" 2; do
      echo "== $(basename "$b")${threads:+ (LP_NUM_THREADS=$threads)}"
      env ${threads:+LP_NUM_THREADS=$threads} bash -c '
        if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
          exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" --benchmark_counters_tabular=true
        fi
        exec "$0" --benchmark_counters_tabular=true' "$b"
    done
  else
    echo "== $(basename "$b")"
    "$b" --benchmark_counters_tabular=true
  fi
done
