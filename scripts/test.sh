#!/bin/bash
# Sets up, checks, builds from clean and runs every test: the unit and GL
# tests on Mesa's software renderer (no display needed) and the window tests
# under Xvfb. With --sanitize it builds with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan and runs the tests there. The
# builds are the presets "plain" and "sanitizer" of CMakePresets.json
# (warnings are errors). Before building it checks that includes point down
# the layers and that the code is formatted.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${LUMIVANE_JOBS:-$(nproc)}

preset=plain
build="$root/build"
if [ "${1:-}" = "--sanitize" ]; then
    preset=sanitizer
    build="$root/build-asan"
    # Mesa's drivers keep allocations alive until the process ends; the leak
    # checker would report those, not ours.
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
fi

"$root/scripts/install-deps.sh" --test
"$root/scripts/check-layers.sh"
"$root/scripts/check-format.sh"
rm -rf "$build"
cd "$root"
cmake --preset "$preset" >/dev/null
cmake --build "$build" -j"$jobs"
cd "$build"
ctest --output-on-failure -j"$jobs"
