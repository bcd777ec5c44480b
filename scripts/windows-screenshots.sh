#!/bin/bash
# Takes the pictures of docs/windows.md under Wine: the failure box (during
# scripts/test-windows.sh, which calls this script with the box's window) and
# the executable's icon in Wine's file browser. Needs xwd (x11-apps) and
# netpbm, which it installs.
#
#   scripts/windows-screenshots.sh                 runs test-windows.sh --smoke, then the icon
#   scripts/windows-screenshots.sh WINDOW NAME     (from test-windows.sh) WINDOW into docs/images/windows_NAME.png
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
images="$root/docs/images"

if [ $# -eq 2 ]; then
    sleep 0.5
    xwd -id "$1" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$images/windows_$2.png"
    echo "windows-screenshots: $images/windows_$2.png"
    exit 0
fi

missing=()
for package in x11-apps netpbm; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
LUMIVANE_WINDOWS_SCREENSHOT="$0" "$root/scripts/test-windows.sh" --smoke

# The icon: the zip's folder in Wine's file browser, on an X screen of its own.
out="$root/build-windows"
export WINEPREFIX="$out/wineprefix" WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=C.UTF-8 LC_ALL=C.UTF-8
number=90
while [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
Xvfb ":$number" -screen 0 640x400x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$number"
trap 'wineserver -k >/dev/null 2>&1 || true; kill $xvfb 2>/dev/null || true' EXIT
sleep 1
folder="Z:${out//\//\\}\\lumivane-windows"
wine explorer "$folder" >/dev/null 2>&1 &
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "lumivane-windows" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "${window:-}" ] || { echo "windows-screenshots: the file browser did not open" >&2; exit 1; }
xdotool windowsize "$window" 600 360 windowmove "$window" 0 0
sleep 2
xwd -id "$window" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$images/windows_icon.png"
echo "windows-screenshots: $images/windows_icon.png"
