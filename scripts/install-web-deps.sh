#!/usr/bin/env bash
# Everything the web build needs, in DIR (default build/web-deps): Debian's emscripten and chromium
# (installed when missing), puppeteer-core from the npm registry (DIR/node), and SDL2, Bullet and SQLite
# built for WebAssembly from Debian's own source packages into DIR/prefix, beside links to the header-only
# libraries (nlohmann-json, glm, stb). Built once; later runs find the stamp and return at once. The stamp
# carries a hash of this script and of the sources script, so a changed recipe builds again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(realpath -m "${1:-$root/build/web-deps}")
jobs=${JOBS:-8}
mkdir -p "$dir"

PACKAGES=(emscripten chromium tcl python3 nodejs npm fonts-dejavu-core nlohmann-json3-dev libglm-dev libstb-dev)
missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The machine's own node (with its npm) may come from elsewhere than Debian; take it when it is there.
if command -v node >/dev/null && command -v npm >/dev/null; then
    missing=("${missing[@]/nodejs/}")
    missing=("${missing[@]/npm/}")
fi
read -ra missing <<<"${missing[*]}"
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    if ! $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; then
        $SUDO apt-get update
        $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
    fi
fi

# Puppeteer drives the machine's chromium; it downloads no browser of its own.
node_dir="$dir/node"
if ! cmp -s "$root/tests/web/package.json" "$node_dir/package.json" 2>/dev/null ||
    [ ! -d "$node_dir/node_modules/puppeteer-core" ]; then
    mkdir -p "$node_dir"
    cp "$root/tests/web/package.json" "$node_dir/package.json"
    [ -f "$root/tests/web/package-lock.json" ] && cp "$root/tests/web/package-lock.json" "$node_dir/"
    (cd "$node_dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --loglevel=error)
fi

stamp="$dir/prefix/.built"
want=$(cat "$0" "$root/scripts/web-sources.sh" | sha256sum | cut -d' ' -f1)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
    exit 0
fi

began=$(date +%s)
# emcc's optimiser needs acorn, which Debian keeps in its own module folder.
export NODE_PATH=/usr/share/nodejs
prefix="$dir/prefix"
work="$dir/work"
rm -rf "$prefix" "$work" "$dir/src"
mkdir -p "$prefix/include" "$prefix/lib/cmake" "$work" "$dir/logs"
"$root/scripts/web-sources.sh" "$dir"
src="$dir/src"

build_sdl() {
    emcmake cmake -S "$src"/libsdl2-*/ -B "$work/sdl2" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
        -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
    cmake --build "$work/sdl2" -j "$jobs"
    cmake --install "$work/sdl2"
}

build_bullet() {
    emcmake cmake -S "$src"/bullet-*/ -B "$work/bullet" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DINSTALL_LIBS=ON \
        -DBUILD_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET3=OFF -DBUILD_UNIT_TESTS=OFF \
        -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
        -DBUILD_CPU_DEMOS=OFF -DUSE_GLUT=OFF -DBUILD_PYBULLET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF
    cmake --build "$work/bullet" -j "$jobs"
    cmake --install "$work/bullet"
}

# The amalgamation is made by the host's tools (tclsh), then compiled for WebAssembly. No threads and no
# extensions there; no WAL either (it wants shared memory): the store's journal falls back to a rollback
# journal, and every commit is still in the file when it returns.
build_sqlite() {
    mkdir -p "$work/sqlite"
    cd "$work/sqlite"
    "$src"/sqlite3-*/configure --disable-tcl >/dev/null
    make -j "$jobs" sqlite3.c >/dev/null
    emcc -O2 -c sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL
    emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
    cp sqlite3.h sqlite3ext.h "$prefix/include/"
}

# The three are independent: built side by side, each with its own log.
pids=()
for lib in sdl bullet sqlite; do
    ( "build_$lib" >"$dir/logs/$lib.log" 2>&1 ) &
    pids+=($!)
done
failed=0
for i in 0 1 2; do
    wait "${pids[$i]}" || { failed=1; echo "building $(echo sdl bullet sqlite | cut -d' ' -f$((i + 1))) for the web failed:" >&2; }
done
if [ $failed -ne 0 ]; then
    tail -n 30 "$dir"/logs/*.log >&2
    exit 1
fi

# Header-only libraries: Debian's headers and CMake configs, seen inside the prefix (never /usr/include,
# which holds glibc's headers).
ln -sfn /usr/include/nlohmann "$prefix/include/nlohmann"
ln -sfn /usr/include/glm "$prefix/include/glm"
ln -sfn /usr/include/stb "$prefix/include/stb"
for pkg in nlohmann_json glm; do
    src_cfg=$(dirname "$(find /usr/share/cmake /usr/lib/cmake /usr/lib/x86_64-linux-gnu/cmake -name "${pkg}Config.cmake" -o -name "${pkg}-config.cmake" 2>/dev/null | head -1)")
    rm -rf "$prefix/lib/cmake/$pkg"
    cp -r "$src_cfg" "$prefix/lib/cmake/$pkg"
done
echo "$want" >"$stamp"
echo "web dependencies built in $(($(date +%s) - began)) s"
