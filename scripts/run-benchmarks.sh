#!/usr/bin/env bash
# Runs every benchmark program in the given folder. The drawing benchmark needs a display: without one it
# runs on a virtual X server of 1280 x 720 (Mesa's software OpenGL), as the screenshot tests do.
set -euo pipefail
dir="$1"
for b in "$dir"/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  if [ "$(basename "$b")" = bench_frame_render ] && [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s '-screen 0 1280x720x24' "$b" --benchmark_counters_tabular=true
  else
    "$b" --benchmark_counters_tabular=true
  fi
done
