#!/usr/bin/env bash
# Fetches Debian's source packages of the libraries the web build compiles for WebAssembly (SDL2, Bullet,
# SQLite) into DIR, through a private list of source repositories made from the machine's own package
# sources, so nothing under /etc changes. Usage: web-sources.sh DIR
set -euo pipefail
dir=$(realpath -m "$1")
apt_dir="$dir/apt"
mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$dir/src"

# The same repositories as the binary packages come from, asked for their sources instead.
rm -f "$apt_dir/sources/"*
for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    grep -E '^deb ' "$f" | sed -E 's/^deb /deb-src /' >"$apt_dir/sources/$(basename "$f").list" || true
done

apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o Debug::NoLocking=1)
apt-get "${apt_opts[@]}" -qq update
cd "$dir/src"
apt-get "${apt_opts[@]}" -qq source libsdl2 bullet sqlite3 >/dev/null
