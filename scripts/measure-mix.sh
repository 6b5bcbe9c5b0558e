#!/bin/sh
# Records the game's mix in a window under a virtual X server with SDL's "disk" audio driver (48 kHz stereo
# float) for each scene of the table below, and measures it with tools/mix_stats.py.
#
#   scripts/measure-mix.sh [PROGRAM [OUTDIR [ASSETS]]]
#
# PROGRAM defaults to build/release/app/delvecraft, OUTDIR to a fresh temporary folder (the raw files and
# scripts stay there), ASSETS to the program's own. MIX_SOUND=1 / MIX_MUSIC=1 in the environment record with
# the "sound" / "music" setting off. Each scene gets there undrawn (`draw off`, faster than real time) and
# is measured over its last seconds, drawn (frames drawn by Mesa's software renderer come slower than real
# time, so the seconds measured are all the scene's), the blast around its loudest moment; the silence of
# the program closing is left out.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$here/build/release/app/delvecraft}
out=${2:-$(mktemp -d)}
assets=${3:-}
sound=${MIX_SOUND:-0}
music=${MIX_MUSIC:-0}
mkdir -p "$out"

settings="network off
ads nofill appopen
pref sound $sound
pref music $music"

cat > "$out/startup.txt" <<EOF
$settings
scene 0
wait 6
EOF
cat > "$out/menu.txt" <<EOF
$settings
scene 1
wait 8
EOF
cat > "$out/onfoot.txt" <<EOF
$settings
pref unlocklevelno 1
pref levelno 1
scene 5
frames 2
draw off
autoplay 30 until skill "walk to the car"
draw on
autoplay 6
EOF
cat > "$out/driving.txt" <<EOF
$settings
pref unlocklevelno 1
pref levelno 1
scene 5
frames 2
draw off
autoplay 120 until skill "drive to place"
autoplay 3
draw on
autoplay 8
EOF
cat > "$out/blast.txt" <<EOF
$settings
pref unlocklevelno 1
pref levelno 1
scene 5
frames 2
draw off
autoplay 400 until active LevelManager/Level1/Blast
draw on
wait 2.8
EOF
cat > "$out/drilling.txt" <<EOF
$settings
pref unlocklevelno 2
pref levelno 2
scene 5
frames 2
draw off
autoplay 400 until skill "drill: ram"
draw on
autoplay 20
EOF
cat > "$out/excavator.txt" <<EOF
$settings
pref unlocklevelno 5
pref levelno 5
scene 5
frames 2
draw off
autoplay 400 until skill "reach stone"
draw on
autoplay 20
EOF

measure() {
    name=$1
    window=$2
    rm -f "$out/$name.raw"
    set -- --size 1280x720 --data-dir "$out/data-$name" --script "$out/$name.txt"
    if [ -n "$assets" ]; then set -- "$@" --assets "$assets"; fi
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/$name.raw" \
        xvfb-run -a -s '-screen 0 1280x720x24' "$program" "$@" > "$out/$name.out" 2> "$out/$name.err" ||
        echo "$name: the run ended with status $?" >&2
    echo "$name ($window):"
    # shellcheck disable=SC2086
    python3 "$here/tools/mix_stats.py" --trim $window "$out/$name.raw"
}

measure startup "--last 5"
measure menu "--last 7"
measure onfoot "--last 5"
measure driving "--last 6"
measure blast "--around-peak 0.5 3"
measure drilling "--last 15"
measure excavator "--last 15"
echo "raw files and scripts in $out"
