#!/bin/bash
# Builds the tests that start threads with ThreadSanitizer (preset "thread",
# build-tsan) and runs them: every test labelled `threads` (the ray cast, the
# live map, batch captures and whatever else shares work over threads). Only
# those tests and what they link are built; build-tsan is kept between runs,
# so a second run rebuilds only what changed. --clean starts it afresh.
# A race, a lock-order inversion or a thread leak fails the test it shows in.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${LUMIVANE_JOBS:-$(nproc)}
build="$root/build-tsan"

"$root/scripts/install-deps.sh"
if [ "${1:-}" = "--clean" ]; then
    rm -rf "$build"
fi
cd "$root"
started=$(date +%s)
cmake --preset thread >/dev/null
cmake --build --preset thread -j"$jobs"
ctest --preset thread -j"$jobs"
echo "test-threads: built and ran the threads tests in $(($(date +%s) - started)) s"
