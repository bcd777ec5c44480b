#!/bin/bash
# The Windows stage: cross-builds with scripts/build-windows.sh, runs the unit
# and GL tests of both platform layers (win32 and sdl) under Wine on an Xvfb
# of its own, then runs lumivane.exe end to end: headless frames, the six maps
# of --capture six compared byte for byte with the Linux build's, and a
# windowed run answered and driven by xdotool (the start-up question, then
# F1, F1, H, Space, ESC), and I stopped by ESC on the second map, its progress
# read from the window title.
#
# Wine runs with its own prefix (build-windows/wineprefix) and display; every
# Wine and X process started here is ended when the stage ends, also on
# failure. The Linux program for the reference maps is build/lumivane (built
# here into build-windows/linux when missing). --smoke: only the end-to-end runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-windows"
jobs=${LUMIVANE_JOBS:-$(nproc)}
unit_tests=yes
[ "${1:-}" = "--smoke" ] && unit_tests=no

"$root/scripts/build-windows.sh"

export WINEPREFIX="$out/wineprefix" WINEDEBUG=-all WINEARCH=win64
# Wine takes the ANSI code page from the locale's name and turns Windows file
# names into the host's through the locale's character set: C.UTF-8 gives
# code page 1252 with UTF-8 names on the host, cs_CZ.UTF-8 (made by
# build-windows.sh) code page 1250.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
# No Mono or Gecko installers: the program needs neither.
export WINEDLLOVERRIDES="mscoree,mshtml="

pids=()
work=$(mktemp -d)
cleanup() {
    status=$?
    wineserver -k >/dev/null 2>&1 || true
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
    exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
    echo "test-windows: FAILED: $*" >&2
    if [ -n "${program:-}" ]; then
        kill -0 "$program" 2>/dev/null && echo "(the program still runs)" >&2 || echo "(the program has ended)" >&2
        cat "$directory/err.txt" >&2 || true
    fi
    exit 1
}

# start_xvfb SIZE: starts an X server on a free display and sets DISPLAY.
start_xvfb() {
    local number=70
    while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do number=$((number + 1)); done
    Xvfb ":$number" -screen 0 "$1" -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    export DISPLAY=":$number"
    for _ in $(seq 100); do
        xdpyinfo >/dev/null 2>&1 && return
        sleep 0.1
    done
    fail "Xvfb on :$number did not start"
}

start_xvfb 1600x1200x24
# The prefix is made once; later runs reuse it.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "test-windows: making the Wine prefix"
    wineboot -i >/dev/null 2>&1
fi
# One wine server for the whole stage, not one per test program, and Wine's
# desktop brought up by one program before the tests start several at once.
wineserver -p >/dev/null 2>&1 || true
wine "$out/win32/lumivane.exe" --version >/dev/null 2>&1 || true
# A program that crashes gets its backtrace written to standard error and
# ends, instead of Wine's crash box waiting on the hidden desktop for someone
# to close it (which held a test until its timeout).
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 ||
    fail "Wine's crash box could not be turned off"

# --- Unit and GL tests of both layers ------------------------------------------------
for layer in win32 sdl; do
    [ $unit_tests = yes ] || break
    echo "test-windows: tests with the $layer platform layer"
    # A test program that hangs under Wine (seen rarely, at start-up, never
    # reproduced alone) gets one more try.
    (cd "$out/$layer" && ctest --output-on-failure -j"$jobs" --timeout 90 --repeat after-timeout:2) ||
        fail "tests of the $layer layer"
done

exe="$out/win32/lumivane.exe"
# run_dir NAME [init.txt content]: a working directory with a copy of data/.
run_dir() {
    local directory="$work/$1"
    mkdir -p "$directory"
    cp -r "$root/data" "$directory/data"
    if [ $# -gt 1 ]; then printf '%s' "$2" >"$directory/data/init.txt"; fi
    echo "$directory"
}

# --- Headless frames ------------------------------------------------------------------
echo "test-windows: headless frames"
directory=$(run_dir headless "fullscreen=no
")
(cd "$directory" && wine "$exe" --headless --frames 30 --check-gl >out.txt 2>err.txt) ||
    { cat "$directory/err.txt"; fail "headless run"; }
grep -qi "error" "$directory/err.txt" && { cat "$directory/err.txt"; fail "headless run reported errors"; }

# --- The zip, unpacked where a user would ------------------------------------------------
echo "test-windows: the zip unpacked into a folder with spaces and non-ASCII letters"
unpacked="$work/Stiahnuté súbory/Ελληνικά 日本語"
mkdir -p "$unpacked"
unzip -q "$out/lumivane-windows.zip" -d "$unpacked" || fail "the zip can't be unpacked"
unpacked="$unpacked/lumivane-windows"
for file in lumivane.exe raw2png.exe README.txt data/font.bmp data/teapot.3ds licences/libjpeg-turbo.txt \
    licences/libpng.txt licences/zlib.txt licences/gcc-runtime.txt licences/mingw-w64-runtime.txt; do
    [ -s "$unpacked/$file" ] || fail "the zip has no $file"
done
grep -q $'\r$' "$unpacked/README.txt" || fail "README.txt in the zip has no Windows line ends"
# Started in its folder, and from another folder (it finds data\ beside itself).
for from in "$unpacked" "$work"; do
    (cd "$from" && wine "$unpacked/lumivane.exe" --headless --frames 30 --check-gl >"$work/zip-out.txt" \
        2>"$work/zip-err.txt") || { cat "$work/zip-err.txt"; fail "the unpacked program started in $from"; }
    grep -qi "error" "$work/zip-err.txt" && { cat "$work/zip-err.txt"; fail "the unpacked program reported errors"; }
done

# --- Captured maps against the Linux build's ------------------------------------------------
echo "test-windows: --capture six against the Linux build"
linux="$root/build/lumivane"
if [ ! -x "$linux" ]; then
    linux="$out/linux/lumivane"
    if [ ! -x "$linux" ]; then
        cmake -S "$root" -B "$out/linux" -DLUMIVANE_TESTS=OFF -DLUMIVANE_TOOLS=OFF -DLUMIVANE_BENCH=OFF >/dev/null
        cmake --build "$out/linux" -j"$jobs" --target lumivane >/dev/null
    fi
fi
settings="fullscreen=no
"
windows_maps=$(run_dir maps-windows "$settings")
linux_maps=$(run_dir maps-linux "$settings")
(cd "$windows_maps" && wine "$exe" --headless --capture six >out.txt 2>err.txt) ||
    { cat "$windows_maps/err.txt"; fail "capture under Wine"; }
(cd "$linux_maps" && "$linux" --headless --capture six >out.txt 2>err.txt) ||
    { cat "$linux_maps/err.txt"; fail "capture on Linux"; }
for face in left front right back top down; do
    map="spheremap_$face.raw"
    [ -s "$windows_maps/$map" ] || fail "no $map from the Windows build"
    cmp -s "$windows_maps/$map" "$linux_maps/$map" || fail "$map differs from the Linux build's"
done

# --- Paths as Windows users write them, names in four scripts, two code pages ------------
# Backslashes and a drive letter for every path option, the working folder,
# the models, the sky and --out in folders named in Slovak, Czech, Greek and
# Japanese, under code page 1252 and then 1250 (neither holds all of those).
# windows_path PATH: the host path as Wine's Z: drive shows it, with backslashes.
windows_path() {
    local path="Z:$1"
    echo "${path//\//\\}"
}
raw2png="$out/win32/tools/raw2png/raw2png.exe"
for locale in C.UTF-8 cs_CZ.UTF-8; do
    page=1252
    [ $locale = cs_CZ.UTF-8 ] && page=1250
    echo "test-windows: backslash paths and names in four scripts, ANSI code page $page"
    base="$work/Zuzana Kováčová $page"
    directory="$base/Příliš žluťoučký kůň"
    models="$base/Ελληνικά μοντέλα"
    room="$base/日本語の部屋"
    sky="$base/obloha č"
    maps="$base/výstup ř ω 出力"
    mkdir -p "$directory" "$models" "$room" "$sky" "$maps"
    cp -r "$root/data" "$directory/data"
    printf 'fullscreen=no\n' >"$directory/data/init.txt"
    cp "$root/data/teapot.3ds" "$models/Čajník.3DS"
    cp "$root/data/chrome.jpg" "$models/"
    cp "$root/data/environment_jpg.dxf" "$root"/data/{back,top,down,right,left,front}.jpg "$room/"
    for face in back top right left front; do cp "$root/data/$face.jpg" "$sky/"; done
    cp "$root/data/down.jpg" "$sky/bottom.jpg"
    # A 2:1 panorama, made by raw2png.exe from a raw picture beside it.
    head -c $((256 * 128 * 3)) /dev/urandom >"$sky/panoráma.raw"
    LANG=$locale LC_ALL=$locale wine "$raw2png" --size 256x128 --jpeg "$(windows_path "$sky/panoráma.raw")" \
        >/dev/null 2>"$base/raw2png.txt" || { cat "$base/raw2png.txt"; fail "raw2png.exe with a non-ASCII path"; }
    [ -s "$sky/panoráma.jpg" ] || fail "raw2png.exe wrote no panoráma.jpg"
    # run_here ARGUMENT...: the program in the non-ASCII working folder, under the locale.
    run_here() {
        (cd "$directory" && LANG=$locale LC_ALL=$locale wine "$exe" "$@" >out.txt 2>err.txt) ||
            { cat "$directory/err.txt"; fail "lumivane.exe $* (code page $page): status $?"; }
        if grep -qi "warning\|error" "$directory/err.txt"; then
            cat "$directory/err.txt"
            fail "lumivane.exe $* (code page $page) warned"
        fi
    }
    model=$(windows_path "$models/Čajník.3DS")
    run_here --info 'data\teapot.3ds' "$model"
    grep -q "found=no" "$directory/out.txt" && { cat "$directory/out.txt"; fail "--info found no texture"; }
    [ "$(grep -c "found=yes" "$directory/out.txt")" -ge 2 ] || { cat "$directory/out.txt"; fail "--info: textures"; }
    run_here --headless --frames 3 --model "$model"
    run_here --headless --frames 3 --environment "$(windows_path "$room/environment_jpg.dxf")"
    run_here --headless --capture single --faces "$(windows_path "$sky")" --out "$(windows_path "$maps")\\"
    [ -s "$maps/spheremap.raw" ] || fail "no spheremap.raw in $maps"
    run_here --headless --capture six --panorama "$(windows_path "$sky/panoráma.jpg")" --out "$(windows_path "$maps")"
    for face in left front right back top down; do
        [ -s "$maps/spheremap_$face.raw" ] || fail "no spheremap_$face.raw in $maps"
    done
    # And the file calls themselves, under this code page.
    if [ $unit_tests = yes ]; then
        LANG=$locale LC_ALL=$locale wine "$out/win32/tests/platform/file_names_test.exe" >"$base/names.txt" 2>&1 ||
            { cat "$base/names.txt"; fail "file_names_test under code page $page"; }
    fi
done

# --- Windowed run driven by keys ----------------------------------------------------------
echo "test-windows: windowed run (start-up question, F1, F1, H, Space, U with its progress, ESC)"
# A screen of the configured size, so that the fullscreen mode is the screen's
# own; Wine's desktop process is started again on it.
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
start_xvfb 800x600x24
directory=$(run_dir windowed "width=800
height=600
colorbit=32
fullscreen=maybe
")
(cd "$directory" && exec wine "$exe" --check-gl >out.txt 2>err.txt) &
program=$!
pids+=($program)

# wait_window NAME: the id of the first visible window called NAME, within 30 s.
wait_window() {
    for _ in $(seq 300); do
        local id
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 $program 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
# press WINDOW KEY [PAUSE]: the key through the X server's input, to the
# focused window, held long enough for a frame to see it (keys are polled).
press() {
    xdotool windowfocus "$1" 2>/dev/null || true
    xdotool keydown "$2"
    sleep 0.3
    xdotool keyup "$2"
    sleep "${3:-0.5}"
}

question=$(wait_window "Start FullScreen\\?") || fail "no start-up question appeared"
# No: a window.
press "$question" n 1
window=$(wait_window Lumivane) || fail "no window appeared"
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 1
press "$window" F1 2
window=$(wait_window Lumivane) || fail "no window after the first F1"
press "$window" F1 2
window=$(wait_window Lumivane) || fail "no window after the second F1"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool keydown h
sleep 1
xdotool keyup h
press "$window" space 1
# U: the single map computed by drawing, about a second or more here; while it
# runs, without a frame, the title says how far it is.
xdotool windowfocus "$window" 2>/dev/null || true
xdotool keydown u
sleep 0.2
xdotool keyup u
progress=""
for _ in $(seq 200); do
    progress=$(xdotool getwindowname "$window" 2>/dev/null || true)
    case "$progress" in *"computing map"*) break ;; esac
    sleep 0.05
done
case "$progress" in
*"computing map 1 of 1"*) ;;
*) fail "the title showed no progress during U (it said \"$progress\")" ;;
esac
window=$(wait_window Lumivane) || fail "no window after U"
[ -s "$directory/spheremap.raw" ] || fail "U wrote no spheremap.raw"
press "$window" Escape 0
for _ in $(seq 150); do
    kill -0 $program 2>/dev/null || break
    sleep 0.2
done
kill -0 $program 2>/dev/null && fail "the program did not end on ESC"
wait $program || { cat "$directory/err.txt"; fail "the windowed run ended with status $?"; }
grep -qi "error" "$directory/err.txt" && { cat "$directory/err.txt"; fail "the windowed run reported errors"; }

echo "test-windows: I stopped by ESC (progress in the title, earlier maps whole)"
directory=$(run_dir capture_stop "width=800
height=600
colorbit=32
fullscreen=no
")
for side in left front right back top down; do printf 'marker' >"$directory/spheremap_$side.raw"; done
(cd "$directory" && exec wine "$exe" >out.txt 2>err.txt) &
program=$!
pids+=($program)
window=$(wait_window Lumivane) || fail "no window appeared for the capture"
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 1
press "$window" i 0
title=
for _ in $(seq 600); do
    title=$(xdotool getwindowname "$window" 2>/dev/null || true)
    case "$title" in *"computing map 2 of 6"*) break ;; esac
    kill -0 $program 2>/dev/null || fail "the program ended during the capture"
    sleep 0.1
done
case "$title" in *"computing map 2 of 6, "*%) ;; *) fail "the title never showed the second map's progress: $title" ;; esac
press "$window" Escape 0
for _ in $(seq 150); do
    kill -0 $program 2>/dev/null || break
    sleep 0.2
done
kill -0 $program 2>/dev/null && fail "the program did not end on ESC during I"
wait $program || fail "ESC during I ended the program with status $?"
grep -q "capture interrupted after 1 of 6 maps" "$directory/err.txt" ||
    fail "ESC during the second map did not stop the capture there"
[ "$(stat -c %s "$directory/spheremap_left.raw")" -eq 196608 ] || fail "the map finished before ESC is not whole"
for side in front right back top down; do
    [ "$(cat "$directory/spheremap_$side.raw")" = marker ] || fail "spheremap_$side.raw changed though I was stopped"
done
ls "$directory"/*.part >/dev/null 2>&1 && fail "the stopped capture left a temporary file"

# --- A failed start without a console --------------------------------------------------------
# Started as Explorer starts it (wine start: no standard handles at all) in a
# folder without data\, the program shows the boxes of a failed start, then
# one more that says why.
echo "test-windows: a failed start without a console ends with a box that says why"
alone="$work/bez dát"
mkdir -p "$alone"
cp "$exe" "$alone/"
(cd "$alone" && exec wine start /wait /unix "$alone/lumivane.exe") &
program=$!
pids+=($program)
question=$(wait_window "Start FullScreen\\?") || fail "no start-up question appeared"
press "$question" n 1
cause=""
for _ in $(seq 40); do
    # The start's own error boxes (every visible window but the program's
    # own) are answered with Return until the last box is there.
    box=""
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null || true); do
        name=$(xdotool getwindowname "$id" 2>/dev/null || true)
        [ "$name" = "Lumivane stopped" ] && cause=$id
        [ "$name" != Lumivane ] && box=$id
    done
    [ -n "$cause" ] && break
    [ -n "$box" ] && press "$box" Return 0.3
    kill -0 $program 2>/dev/null || break
    sleep 0.2
done
[ -n "$cause" ] || fail "no box said why the start failed"
if [ -n "${LUMIVANE_WINDOWS_SCREENSHOT:-}" ]; then "$LUMIVANE_WINDOWS_SCREENSHOT" "$cause" failure_box; fi
press "$cause" Return 1
for _ in $(seq 50); do
    kill -0 $program 2>/dev/null || break
    sleep 0.2
done
kill -0 $program 2>/dev/null && fail "the program did not end after the last box"
status=0
wait $program || status=$?
[ $status = 1 ] || fail "the failed start ended with status $status, not 1"
echo "test-windows: all passed"
