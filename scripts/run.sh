#!/bin/bash
# Sets up, builds and starts Lumivane: a window on the desktop, or, with no
# display, a headless run (it says so). Arguments go to the program, e.g.
#   scripts/run.sh --headless --frames 300
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target lumivane -j"$(nproc)"
cd "$root"
exec "$root/build/lumivane" "$@"
