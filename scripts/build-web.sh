#!/bin/bash
# Builds Lumivane for the browser with Debian's Emscripten: a static site in
# build-web/site (index.html, lumivane.js, lumivane.wasm, lumivane.worker.js
# and lumivane.data with data/ preloaded) that any web server can host when
# it sends the two cross-origin isolation headers (scripts/serve-web.sh).
#
#   1. installs Emscripten and the source-fetching tools (install-deps.sh --web);
#   2. fetches zlib, libpng, libjpeg-turbo, Imath and OpenEXR as Debian ships them (apt-get
#      source through a private source list under build-web/apt) and builds
#      them with emcc as static libraries into build-web/prefix, each once: a
#      stamp per library records what was built;
#   3. configures the program with the "web" preset (LUMIVANE_PLATFORM=web,
#      one optimised build) and builds it into build-web/program;
#   4. puts the page and the program's files into build-web/site.
#
# Needs only Debian's archive: Emscripten's own "ports" (which download their
# sources) are not used. LUMIVANE_JOBS sets the parallel jobs (default: the
# number of cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-web"
prefix="$out/prefix"
jobs=${LUMIVANE_JOBS:-$(nproc)}
[ $# -eq 0 ] || { echo "build-web: no options are taken ($*)" >&2; exit 2; }
say() { echo "build-web: $*"; }

# --- 1. Host tools -----------------------------------------------------------
"$root/scripts/install-deps.sh" --web
# Emscripten's JavaScript tools find Debian's node modules (acorn) only here.
export NODE_PATH=/usr/share/nodejs
# The libraries and the program share threads (SharedArrayBuffer): every
# object must be compiled with -pthread to link.
web_flags="-O2 -pthread"

# --- 2. Libraries from Debian's source packages --------------------------------
tool=build-web
mkdir -p "$prefix" "$out/deps"
# shellcheck source=lib/debian-source.sh
source "$root/scripts/lib/debian-source.sh"

# built NAME SOURCE: whether NAME was built from SOURCE with these settings.
built() { [ -f "$out/stamps/$1.built" ] && [ "$(cat "$out/stamps/$1.built")" = "$2 $web_flags" ]; }
stamp() { echo "$2 $web_flags" >"$out/stamps/$1.built"; }
failed() { tail -30 "$out/deps/$1.log"; say "building $1 failed; the whole log is $out/deps/$1.log" >&2; exit 1; }

# zlib: its own configure script (its CMake build makes only a shared library here).
zlib=$(fetch zlib)
if ! built zlib "$(basename "$zlib")"; then
    say "building zlib from $(basename "$zlib")"
    rm -rf "$out/deps/zlib" && cp -r "$zlib" "$out/deps/zlib"
    (cd "$out/deps/zlib" && CFLAGS="$web_flags" emconfigure ./configure --static --prefix="$prefix" &&
        emmake make -j"$jobs" libz.a && emmake make install) >"$out/deps/zlib.log" 2>&1 || failed zlib
    rm -rf "$out/deps/zlib"
    stamp zlib "$(basename "$zlib")"
fi

# build_library NAME SOURCE-PACKAGE [CMAKE OPTIONS...]: builds with emcmake and
# installs into the prefix once.
build_library() {
    local name=$1 package=$2
    shift 2
    local source
    source=$(fetch "$package")
    built "$name" "$(basename "$source") $*" && return
    say "building $name from $(basename "$source")"
    local build="$out/deps/$name"
    rm -rf "$build"
    emcmake cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_C_FLAGS="$web_flags" -DCMAKE_CXX_FLAGS="$web_flags" \
        -DBUILD_SHARED_LIBS=OFF "$@" >"$out/deps/$name.log" 2>&1 || failed "$name"
    cmake --build "$build" -j"$jobs" >>"$out/deps/$name.log" 2>&1 || failed "$name"
    cmake --install "$build" >>"$out/deps/$name.log" 2>&1 || failed "$name"
    rm -rf "$build"
    stamp "$name" "$(basename "$source") $*"
}

build_library png libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
# No SIMD in WebAssembly's build of it; its size_t check can't run a test
# program, so the size is given (wasm32). A relative library folder would be
# taken relative to the source.
build_library jpeg libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF \
    -DSIZE_T=4 -DCMAKE_INSTALL_LIBDIR="$prefix/lib"
# OpenEXR (the reference library) and Imath, its vector and half types.
build_library imath imath -DBUILD_TESTING=OFF -DPYTHON=OFF
build_library openexr openexr -DBUILD_TESTING=OFF -DOPENEXR_BUILD_TOOLS=OFF -DOPENEXR_INSTALL_EXAMPLES=OFF \
    -DOPENEXR_BUILD_UTILS=OFF -DOPENEXR_INSTALL_TOOLS=OFF -DOPENEXR_INSTALL_PKG_CONFIG=OFF \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" -DImath_DIR="$prefix/lib/cmake/Imath"
# stb_image_write is headers only: Debian's source gives them to the prefix.
stb=$(fetch libstb)
if ! built stb "$(basename "$stb")"; then
    mkdir -p "$prefix/include/stb"
    cp "$stb/stb_image_write.h" "$prefix/include/stb/"
    stamp stb "$(basename "$stb")"
fi

# --- 3. The program -------------------------------------------------------------
cd "$root"
emcmake cmake --preset web -DLUMIVANE_WEB_PREFIX="$prefix" >"$out/configure.log" 2>&1 ||
    { cat "$out/configure.log"; exit 1; }
say "building the program"
cmake --build "$out/program" -j"$jobs" --target lumivane

# --- 4. The site -------------------------------------------------------------------
site="$out/site"
rm -rf "$site"
mkdir -p "$site"
cp "$root"/packaging/web/index.html "$root"/packaging/web/page.js "$root"/packaging/web/page.css "$site/"
for file in lumivane.js lumivane.wasm lumivane.worker.js lumivane.data; do
    cp "$out/program/$file" "$site/"
done
say "$site is ready (scripts/serve-web.sh serves it)"
