#!/usr/bin/env bash
# Regenerates docs/screenshots/*.png: the start-up scene, the main menu and its settings, the level selection,
# the garage, level 1's start on foot and the level scene from each vehicle's chase camera, drawn by the game
# in a window on a virtual X server (Mesa's software OpenGL), 1280 x 720.
# Usage: scripts/screenshots.sh [PROGRAM] [--gles]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$root/build/release/app/delvecraft}"
shift || true
extra=("$@")
out="$root/docs/screenshots"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

shoot() {  # NAME SCRIPT
  local name="$1" script="$2"
  printf '%s\nscreenshot %s\n' "$script" "$out/$name.png" > "$work/$name.txt"
  xvfb-run -a -s '-screen 0 1280x720x24' "$program" ${extra[@]+"${extra[@]}"} --data-dir "$work/data-$name" --size 1280x720 \
    --script "$work/$name.txt" >/dev/null 2>"$work/$name.err" || { cat "$work/$name.err" >&2; exit 1; }
  echo "$out/$name.png"
}

shoot startup "network on
scene 0
frames 240"
shoot main_menu "network off
scene 1
frames 60"
shoot settings "network off
scene 1
frames 30
press SettingBtn
frames 40"
shoot level_selection "network off
pref unlocklevelno 4
scene 3
frames 40
press LevelSelect(3)
frames 30"
shoot garage "network off
scene 4
frames 90"
shoot level_on_foot "network off
pref levelno 1
scene 5
frames 2
press ObjectiveOk
frames 2
press SwitchSteer(2)
frames 30"
for v in 0:engineer_car 1:tunnel_driller 2:tractor 3:dumper_truck 4:excavator; do
  shoot "level_${v#*:}" "network off
pref levelno 31
pref vehicle ${v%%:*}
scene 5
frames 2
press ObjectiveOk
frames 2
press SwitchSteer(2)
down RacePressed
axis Horizontal 0.3
frames 90"
done
