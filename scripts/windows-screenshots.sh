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
    "${as_root[@]}" apt-get clean
fi
LUMIVANE_WINDOWS_SCREENSHOT="$0" "$root/scripts/test-windows.sh" --smoke

# The icon: the program from the zip in a Wine virtual desktop (which draws
# title bars with the window's icon), on an X screen of its own.
out="$root/build-windows"
export WINEPREFIX="$out/wineprefix" WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=C.UTF-8 LC_ALL=C.UTF-8
number=90
while [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
Xvfb ":$number" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$number"
shot=$(mktemp -d)
trap 'wineserver -k >/dev/null 2>&1 || true; kill $xvfb 2>/dev/null || true; rm -rf "$shot"' EXIT
sleep 1
cp -r "$out/lumivane-windows" "$shot/"
printf 'fullscreen=no\nwidth=480\nheight=300\n' >"$shot/lumivane-windows/data/init.txt"
exe="Z:${shot//\//\\}\\lumivane-windows\\lumivane.exe"
(cd "$shot/lumivane-windows" && wine explorer /desktop=shot,640x400 "$exe" >/dev/null 2>&1 &)
sleep 12
xwd -root -silent | xwdtopnm 2>/dev/null | pnmcut 0 0 488 328 | pnmtopng >"$images/windows_icon.png"
echo "windows-screenshots: $images/windows_icon.png"
