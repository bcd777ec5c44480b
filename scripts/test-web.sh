#!/bin/bash
# Tests the web build in a real headless Chromium (Debian's, on SwiftShader's
# WebGL): builds the site (scripts/build-web.sh, libraries from their
# stamps), serves it on 127.0.0.1 with the isolation headers, and runs
# tests/web/web_test.py against it and the desktop build (build/lumivane,
# built here when missing): the start-up question, the environment and the
# mirrored torus against the desktop's pictures, keys, a computed map
# downloaded as a PNG equal to the desktop's, and Esc. Ends the server and
# the browser it started, also on failure. LUMIVANE_CHROMIUM names another
# browser than chromium on PATH.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${LUMIVANE_JOBS:-$(nproc)}

"$root/scripts/install-deps.sh" --web-test
"$root/scripts/build-web.sh"
if [ ! -x "$root/build/lumivane" ]; then
    "$root/scripts/install-deps.sh" --test
    (cd "$root" && cmake --preset plain >/dev/null && cmake --build build -j"$jobs" --target lumivane)
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/lumivane-web-test.XXXXXX")
server=""
finish() {
    if [ -n "$server" ] && kill -0 "$server" 2>/dev/null; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
}
trap finish EXIT

"$root/scripts/serve-web.sh" 0 >"$work/server.log" 2>&1 &
server=$!
url=""
for _ in $(seq 100); do
    url=$(sed -n 's/^serving \(http:[^ ]*\)$/\1/p' "$work/server.log")
    [ -n "$url" ] && break
    kill -0 "$server" 2>/dev/null || { cat "$work/server.log" >&2; exit 1; }
    sleep 0.1
done
[ -n "$url" ] || { echo "test-web: the server did not start" >&2; exit 1; }

if /usr/bin/python3 "$root/tests/web/web_test.py" "$url" "$root/build/lumivane" "$root/data" "$work"; then
    rm -rf "$work"
else
    echo "test-web: what the test saw is in $work" >&2
    exit 1
fi
