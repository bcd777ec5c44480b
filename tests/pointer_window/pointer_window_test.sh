#!/bin/bash
# The program's first minute in a real X window: Xvfb with a 1024 x 768
# screen and no window manager, a 640 x 480 window, the pointer resting far
# from the window's centre when the program starts. The start view must look
# straight ahead (the frame equals a headless frame with no input), and quick
# taps of Space and F (down and up between two frames) must act.
# Usage: pointer_window_test.sh <lumivane> <raw_difference> <data folder>
set -u
program=$1
difference=$2
data=$3

for tool in Xvfb xdotool; do
    command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
pid=
xvfb=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "pointer window test: $*" >&2
    [ -f "$work/stderr.txt" ] && { echo "--- program's standard error:" >&2; cat "$work/stderr.txt" >&2; }
    exit 1
}

mkdir "$work/data"
for file in "$data"/*; do
    [ "$(basename "$file")" = init.txt ] || ln -s "$file" "$work/data/"
done
printf 'width=640\nheight=480\ncolorbit=24\nfullscreen=no\n' >"$work/data/init.txt"
cd "$work" || exit 1

# What the start view looks like with no input at all: the sphere (one tap of
# Space), whose picture does not change as it turns, grabbed headless.
"$program" --headless --frames 6 --keys "2:SPACE 5:F" 2>"$work/stderr.txt" || fail "the headless reference run failed"
mv screen00.raw reference.raw || fail "the headless run wrote no screen grab"

Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 1 100); do
    grep -q '^[0-9]' "$work/display" 2>/dev/null && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
done
number=$(head -n1 "$work/display" 2>/dev/null)
[ -n "$number" ] || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
export DISPLAY=":$number"
unset WAYLAND_DISPLAY XAUTHORITY

wait_for_window() {
    for _ in $(seq 1 300); do
        kill -0 "$pid" 2>/dev/null || return 1
        xdotool search --onlyvisible --name '^Lumivane$' >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
wait_for_file() {
    for _ in $(seq 1 100); do
        [ -f "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# One start with the pointer at (x, y) of the screen (the window's client
# area is at 0, 0, its centre at 320, 240): tap Space, tap F, compare.
start_with_pointer_at() {
    local x=$1 y=$2
    rm -f screen*.raw
    xdotool mousemove "$x" "$y"
    "$program" 2>"$work/stderr.txt" </dev/null &
    pid=$!
    wait_for_window || fail "no window appeared (pointer at $x, $y)"
    sleep 1
    # Taps: xdotool sends the key's down and up back to back, well within a frame.
    xdotool key space
    sleep 0.5
    xdotool key f
    wait_for_file screen00.raw || fail "a tap of F wrote no screen grab (pointer at $x, $y)"
    xdotool key Escape
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    wait "$pid"
    local status=$?
    pid=
    [ "$status" -eq 0 ] || fail "the program ended with status $status after a tap of ESC"
    grep -q "no display can be reached" "$work/stderr.txt" && fail "the program ran headless"
    result=$("$difference" 640 480 24 reference.raw screen00.raw) ||
        fail "with the pointer at $x, $y the start view is not the view straight ahead ($result), or Space did not act"
    echo "pointer at $x, $y: $result"
}

start_with_pointer_at 512 384  # the middle of the screen, where the pointer starts
start_with_pointer_at 630 470  # near the window's lower right corner
start_with_pointer_at 1000 740 # outside the window
echo "pointer window test: straight ahead from every pointer position; taps of Space, F and ESC acted"
