#!/usr/bin/env bash
# Runs every benchmark program in the given folder. The drawing and cold-start benchmarks need a display:
# without one they run on a virtual X server of 1280 x 720 (Mesa's software OpenGL), as the screenshot
# tests do.
set -euo pipefail
dir="$1"
for b in "$dir"/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  case "$(basename "$b")" in bench_frame_render | bench_cold_start) windowed=1 ;; *) windowed=0 ;; esac
  if [ "$windowed" = 1 ] && [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s '-screen 0 1280x720x24' "$b" --benchmark_counters_tabular=true
  else
    "$b" --benchmark_counters_tabular=true
  fi
done
