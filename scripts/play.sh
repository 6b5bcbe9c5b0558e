#!/usr/bin/env bash
# Runs the game in a window, or explains how to run it headless when there is no display.
set -euo pipefail
bin="$1"
shift || true
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${SDL_VIDEODRIVER:-}" != "offscreen" ]; then
  echo "No display found: run headless with '$bin --headless [--script FILE]' (see README.md)."
  exit 0
fi
exec "$bin" "$@"
