#!/bin/bash
# Cross-builds Lumivane for 64-bit Windows with Debian's mingw-w64.
#
#   1. installs the host tools (mingw-w64 -posix compilers, nasm, Wine, Xvfb);
#   2. fetches the sources of SDL2, libjpeg-turbo, libpng, Imath, OpenEXR, stb and GoogleTest as
#      Debian ships them (apt-get source through a private source list under
#      build-windows/apt; the system's apt configuration is left alone) and
#      cross-builds them as static libraries into build-windows/prefix, each
#      once: a stamp per library records what was built;
#   3. builds the program, tools and tests with cmake/mingw-w64-x86_64.cmake,
#      once per platform layer: build-windows/win32 (the native Win32 layer, the
#      Windows default) and build-windows/sdl (the SDL2 layer);
#   4. packs build-windows/lumivane-windows.zip: lumivane.exe and raw2png.exe
#      (first layer built), data/, README.txt and, in licences/, the licences
#      of the libraries built into them.
#
# Options: --layers "win32 sdl" (which program builds to make), --no-tests.
# LUMIVANE_JOBS sets the parallel jobs (default: the number of cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-windows"
prefix="$out/prefix"
jobs=${LUMIVANE_JOBS:-$(nproc)}
layers="win32 sdl"
tests=ON
while [ $# -gt 0 ]; do
    case "$1" in
    --layers) layers="$2"; shift 2 ;;
    --no-tests) tests=OFF; shift ;;
    *) echo "build-windows: unknown option $1" >&2; exit 2 ;;
    esac
done
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
mingw=/usr/x86_64-w64-mingw32

say() { echo "build-windows: $*"; }

# --- 1. Host tools -----------------------------------------------------------
host_packages=(
    cmake make pkg-config dpkg-dev xz-utils zip
    gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
    binutils-mingw-w64-x86-64 libz-mingw-w64-dev nasm
    wine wine64 xvfb xauth xdotool locales unzip
)
missing=()
for package in "${host_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    say "installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    # The downloaded archives are not needed once installed (room for the builds).
    "${as_root[@]}" apt-get clean
fi
# The Czech locale for the tests under Wine with the ANSI code page 1250 (Wine
# takes the code page from the locale and needs its UTF-8 character set to
# name the host's files); made from the locales package's own sources.
if ! locale -a 2>/dev/null | grep -qi '^cs_CZ\.utf-\?8$'; then
    say "making the locale cs_CZ.UTF-8"
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    "${as_root[@]}" localedef -i cs_CZ -f UTF-8 cs_CZ.UTF-8
fi

# --- 2. Libraries from Debian's source packages --------------------------------
tool=build-windows
mkdir -p "$prefix"
# shellcheck source=lib/debian-source.sh
source "$root/scripts/lib/debian-source.sh"

# build_library NAME SOURCE-PACKAGE [CMAKE OPTIONS...]: cross-builds and
# installs into the prefix once; the stamp names the source it came from.
build_library() {
    local name=$1 package=$2
    shift 2
    local source
    source=$(fetch "$package")
    local stamp="$out/stamps/$name.built"
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$(basename "$source") $*" ]; then
        return
    fi
    say "building $name from $(basename "$source")"
    local build="$out/deps/$name"
    rm -rf "$build"
    cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DLUMIVANE_WINDOWS_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
        -DBUILD_SHARED_LIBS=OFF "$@" >"$out/deps/$name.log" 2>&1 ||
        { tail -30 "$out/deps/$name.log"; exit 1; }
    cmake --build "$build" -j"$jobs" >>"$out/deps/$name.log" 2>&1 || { tail -30 "$out/deps/$name.log"; exit 1; }
    cmake --install "$build" >>"$out/deps/$name.log" 2>&1 || { tail -30 "$out/deps/$name.log"; exit 1; }
    rm -rf "$build"
    echo "$(basename "$source") $*" >"$stamp"
}

mkdir -p "$out/deps"
build_library sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF
# libjpeg-turbo takes a relative library directory to be relative to the source.
build_library jpeg libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
    -DCMAKE_ASM_NASM_COMPILER=nasm -DCMAKE_INSTALL_LIBDIR="$prefix/lib"
build_library png libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DZLIB_LIBRARY="$mingw/lib/libz.a" -DZLIB_INCLUDE_DIR="$mingw/include"
# OpenEXR (the reference library) and Imath, its vector and half types; its
# threads are std::thread, which the -posix compilers have.
build_library imath imath -DBUILD_TESTING=OFF -DPYTHON=OFF
build_library openexr openexr -DBUILD_TESTING=OFF -DOPENEXR_BUILD_TOOLS=OFF -DOPENEXR_INSTALL_EXAMPLES=OFF \
    -DOPENEXR_BUILD_UTILS=OFF -DOPENEXR_INSTALL_TOOLS=OFF -DOPENEXR_INSTALL_PKG_CONFIG=OFF \
    -DZLIB_LIBRARY="$mingw/lib/libz.a" -DZLIB_INCLUDE_DIR="$mingw/include" -DImath_DIR="$prefix/lib/cmake/Imath"
# stb_image_write is headers only: Debian's source gives them to the prefix.
if [ ! -f "$out/stamps/stb.built" ]; then
    stb=$(fetch libstb)
    mkdir -p "$prefix/include/stb"
    cp "$stb/stb_image_write.h" "$prefix/include/stb/"
    basename "$stb" >"$out/stamps/stb.built"
fi
if [ $tests = ON ]; then
    build_library gtest googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
fi

# --- 3. The program -------------------------------------------------------------
# Line tables only (-g1): a backtrace still names file and line, but each
# statically linked test no longer carries 15-25 MB of debugging information
# (2 GB for the two layers with -g).
for layer in $layers; do
    build="$out/$layer"
    cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DLUMIVANE_WINDOWS_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DLUMIVANE_PLATFORM="$layer" -DLUMIVANE_TESTS=$tests \
        -DLUMIVANE_BENCH=OFF -DLUMIVANE_WERROR=ON >/dev/null
    say "building the program with the $layer platform layer"
    cmake --build "$build" -j"$jobs"
done

# --- 4. The package ---------------------------------------------------------------
[ -n "$layers" ] || exit 0
first=${layers%% *}
package="$out/lumivane-windows"
rm -rf "$package" "$package.zip"
mkdir -p "$package"
# Without the debugging information the build keeps beside the code.
x86_64-w64-mingw32-strip -o "$package/lumivane.exe" "$out/$first/lumivane.exe"
x86_64-w64-mingw32-strip -o "$package/raw2png.exe" "$out/$first/tools/raw2png/raw2png.exe"
cp -r "$root/data" "$package/"
# Text files with Windows line ends, so that every editor shows their lines.
crlf() { sed 's/\r\?$/\r/' "$1" >"$2"; }
crlf "$root/packaging/windows/README.txt" "$package/README.txt"
mkdir -p "$package/licences"
crlf "$(ls -d "$out"/src/libjpeg-turbo-*/ | head -1)LICENSE.md" "$package/licences/libjpeg-turbo.txt"
crlf "$(ls -d "$out"/src/libjpeg-turbo-*/ | head -1)README.ijg" "$package/licences/libjpeg-turbo-ijg.txt"
crlf "$(ls -d "$out"/src/libpng1.6-*/ | head -1)LICENSE" "$package/licences/libpng.txt"
crlf /usr/share/doc/libz-mingw-w64-dev/copyright "$package/licences/zlib.txt"
crlf /usr/share/doc/gcc-mingw-w64-base/copyright "$package/licences/gcc-runtime.txt"
crlf /usr/share/doc/mingw-w64-x86-64-dev/copyright "$package/licences/mingw-w64-runtime.txt"
if [ "$first" = sdl ]; then
    crlf "$(ls -d "$out"/src/libsdl2-*/ | head -1)LICENSE.txt" "$package/licences/sdl2.txt"
fi
(cd "$out" && zip -qr lumivane-windows.zip lumivane-windows)
say "$out/$first/lumivane.exe and $package.zip are ready"
