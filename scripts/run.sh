#!/bin/bash
# Sets up, builds and starts Lumivane: a window on the desktop, or, with no
# display, a headless run (it says so). Installs only what building and
# running take (the test tools come with scripts/test.sh). Arguments go to
# the program, e.g.
#   scripts/run.sh --headless --frames 300
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Half the cores, at least one and at most eight: the machine stays usable.
cores=$(nproc)
jobs=${LUMIVANE_JOBS:-$(((cores + 1) / 2 > 8 ? 8 : (cores + 1) / 2))}

"$root/scripts/install-deps.sh"
# A build folder made here holds the program and raw2png only; one that
# scripts/test.sh made keeps its tests.
if [ ! -f "$root/build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVANE_TESTS=OFF \
        -DLUMIVANE_BENCH=OFF -DLUMIVANE_TOOLS=OFF >/dev/null
fi
cmake --build "$root/build" --target lumivane raw2png -j"$jobs"
cd "$root"
exec "$root/build/lumivane" "$@"
