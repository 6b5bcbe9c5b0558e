#!/usr/bin/env bash
# Draws each vehicle's HUD in its own level (the driving controls, and the excavator's and the dumper truck's
# tool panels), level 1 on foot, a failed level with its reason, level 10's end, the mode selection and the
# garage into docs/screenshots/hud/ (or OUTDIR), in a window on a virtual X server, 1280 x 720. The autopilot
# plays each level up to the moment shown.
# Usage: scripts/hud-screenshots.sh [PROGRAM] [OUTDIR]; ONLY="name ..." draws only those.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$root/build/release/app/delvecraft}"
out="${2:-$root/docs/screenshots/hud}"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0

shoot() {  # NAME SCRIPT
  local name="$1" script="$2"
  if [ -n "${ONLY:-}" ] && [[ " $ONLY " != *" $name "* ]]; then return; fi
  printf '%s\nscreenshot %s\n' "$script" "$out/$name.png" > "$work/$name.txt"
  if xvfb-run -a -s '-screen 0 1280x720x24' "$program" --data-dir "$work/data-$name" --size 1280x720 \
      --script "$work/$name.txt" >/dev/null 2>"$work/$name.err"; then
    echo "$out/$name.png"
  else
    echo "failed: $name" >&2; cat "$work/$name.err" >&2; status=1
  fi
}
# A career level past its objective dialog, with the steering buttons chosen.
level() {
  printf 'network off\npref levelno %s\npref unlocklevelno 10\nscene 5\nframes 2\npress ObjectiveOk\nframes 2\npress SwitchSteer(2)\nframes 2\n' "$1"
}

shoot l1_on_foot "$(level 1)
frames 60"
shoot l1_car "$(level 1)
draw off
autoplay 120 until skill \"drive to place\"
autoplay 8
draw on
frames 2"
for v in 2:l2_driller 3:l3_tractor 4:l4_dumper 5:l5_excavator; do
  shoot "${v#*:}" "$(level "${v%%:*}")
draw off
autoplay 10
draw on
frames 2"
done
shoot l5_excavator_tools "$(level 5)
draw off
autoplay 40 until skill \"reach stone\"
autoplay 3
draw on
frames 2"
shoot l6_dumper_tools "$(level 6)
draw off
autoplay 60 until skill \"tip body\"
draw on
frames 2"
# The body raised short of the dump site: the load is lost and the level fails, saying why.
shoot level_failed "$(level 6)
frames 5
press SwitchControls
frames 5
axis Vertical1 1
frames 200"
shoot level_complete_l10 "$(level 10)
draw off
autoplay 300
draw on
frames 120"
shoot mode_selection "network off
scene 2
frames 60"
shoot garage "network off
scene 4
frames 90"
exit $status
