#!/bin/bash
# Sets up, builds from clean and runs every test: the unit and GL tests on
# Mesa's software renderer (no display needed) and the window test under
# Xvfb. With --sanitize it builds with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan and runs the tests there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${LUMIVANE_JOBS:-$(nproc)}

build="$root/build"
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVANE_BENCH=ON)
if [ "${1:-}" = "--sanitize" ]; then
    build="$root/build-asan"
    options+=(-DLUMIVANE_SANITIZE=ON)
    # Mesa's drivers keep allocations alive until the process ends; the leak
    # checker would report those, not ours.
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
fi

"$root/scripts/install-deps.sh"
rm -rf "$build"
cmake -S "$root" -B "$build" "${options[@]}" >/dev/null
cmake --build "$build" -j"$jobs"
cd "$build"
ctest --output-on-failure -j"$jobs"
