#!/usr/bin/env bash
# Runs every benchmark program in the given folder. The drawing and cold-start benchmarks need a display:
# without one they run on a virtual X server of 1920 x 1080 (Mesa's software OpenGL), as the screenshot
# tests do. The drawing benchmark runs twice: with the renderer's threads as Mesa chooses them, then held
# to two (LP_NUM_THREADS=2, for it and for glxgears alike).
set -euo pipefail
dir="$1"
windowed() {  # PROGRAM
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s '-screen 0 1920x1080x24' "$1" --benchmark_counters_tabular=true
  else
    "$1" --benchmark_counters_tabular=true
  fi
}
for b in "$dir"/bench_*; do
  [ -x "$b" ] || continue
  case "$(basename "$b")" in
    bench_frame_render)
      echo "== $(basename "$b")"
      windowed "$b"
      echo "== $(basename "$b") (LP_NUM_THREADS=2)"
      LP_NUM_THREADS=2 windowed "$b"
      ;;
    bench_cold_start)
      echo "== $(basename "$b")"
      windowed "$b"
      ;;
    *)
      echo "== $(basename "$b")"
      "$b" --benchmark_counters_tabular=true
      ;;
  esac
done
