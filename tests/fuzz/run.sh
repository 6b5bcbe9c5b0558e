#!/usr/bin/env bash
# Runs the fuzz targets: run.sh BUILD_DIR SECONDS [TARGET...] (default: every target, one after another);
# with FUZZ_SEEDS_ONLY set (the short checks of make test), each starts from its seeds alone and keeps what
# it finds in BUILD_DIR/fuzz-smoke/TARGET, emptied each time.
# Each starts from its seed corpus (tests/fuzz/corpus/TARGET and, for scenes, the real assets) and keeps
# what it finds in BUILD_DIR/fuzz-corpus/TARGET; a crash, a hang or a sanitizer report is kept in
# BUILD_DIR/fuzz-artifacts/ and ends the run with a failure.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "$1" && pwd)"
seconds="$2"
shift 2
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(scene_file input_script store_file)

for t in "${targets[@]}"; do
  work="$build/fuzz-corpus/$t"
  # A short check starts from the seeds alone, in a folder of its own, so that it stays short however much
  # earlier runs have found.
  if [ -n "${FUZZ_SEEDS_ONLY:-}" ]; then
    work="$build/fuzz-smoke/$t"
    rm -rf "$work"
  fi
  artifacts="$build/fuzz-artifacts/$t"
  mkdir -p "$work" "$artifacts"
  seeds=("$here/corpus/$t")
  if [ "$t" = scene_file ]; then seeds+=("$root/assets/scenes" "$root/assets/prefabs"); fi
  # The scripts' target keeps one game running from input to input: most inputs leave memory in use (a
  # scene built, a log line), so libFuzzer's leak check would rerun nearly every one, and its entropic
  # scheduling took a quarter of the time left; the test suite's sanitizer runs look for leaks.
  extra=()
  if [ "$t" = input_script ]; then extra=(-detect_leaks=0 -entropic=0); fi
  echo "fuzz_$t: ${seconds} s"
  "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=262144 \
    -print_final_stats=1 "${extra[@]}" -artifact_prefix="$artifacts/" "$work" "${seeds[@]}"
done
