#!/bin/bash
# End-to-end run of the program under Xvfb: every key of the frame and the
# camera, the mouse, the captures, the screen grab, the fullscreen switch and
# back, then ESC. The program runs with --check-gl; any GL error fails the test.
# What P, H, Left and R do is seen in screen grabs.
# Usage: window_test.sh <lumivane binary> <source root>
set -u
program=$1
source_dir=$2

for tool in xdotool Xvfb; do
    command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

. "$source_dir/tests/support/window_test_lib.sh"
work=$wt_work
# A data/ of links to the real files, with settings that ask nothing at start.
wt_run_directory "$work" 800 600
wt_start_x 800x600x24 || { echo "FAILED: Xvfb did not start"; exit 1; }

# Every step runs in a subshell of its own below, so that the checks after it
# run whatever the drive did; the program is spawned here and ended by the
# cleanup if the drive stops early.
cd "$work" || exit 1
wt_spawn "$program" --check-gl >program.out 2>program.err </dev/null
pid=$wt_pid
drive() {
# The program's window (a new one after each fullscreen switch), given the focus.
find_window() {
    local window=""
    for _ in $(seq 1 100); do
        window=$(xdotool search --name '^Lumivane$' 2>/dev/null | tail -1)
        [ -n "$window" ] && [ "$window" != "${last_window:-}" ] && break
        window=""
        kill -0 $pid 2>/dev/null || { echo "the program ended before its window appeared"; return 1; }
        sleep 0.1
    done
    [ -n "$window" ] || { echo "no window appeared"; return 1; }
    xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
    xdotool mousemove --window "$window" 400 300
    last_window=$window
    sleep 0.3
}
# Held keys: down, a few frames, up.
hold() {
    xdotool keydown "$@"
    sleep 0.25
    xdotool keyup "$@"
    sleep 0.05
}
# Pressed keys: a short hold, so that at least one frame sees the key down.
press() {
    xdotool keydown "$@"
    sleep 0.08
    xdotool keyup "$@"
    sleep 0.05
}
alive() { kill -0 $pid 2>/dev/null || { echo "the program ended after $1"; exit 1; }; }
wait_for_file() {
    for _ in $(seq 1 $2); do
        [ -s "$1" ] && return 0
        alive "waiting for $1"
        sleep 0.2
    done
    echo "no $1 was written"
    return 1
}

echo "step: window"; find_window || exit 1

# The object's turning speeds, their stops, Shift and R.
for key in w s a d x e; do hold $key; done
hold w s; hold a d; hold x e
hold shift+w; hold shift+d
press r
alive "the turning keys"; echo "step: the turning keys"

# What keys do, seen in screen grabs (F). The object never stands quite
# still (the turning keys leave a speed as they are let go one after the
# other), so only the frame's left strip, 100 pixels wide and below the status
# line, is compared, where the environment alone is drawn: P draws it as
# wireframe, H held covers it with the help page, Left turns the camera; P
# again, letting go of H and R give back the very strip before. Grabs are raw
# RGB rows, top first, numbered from screen00.raw on: these are the run's first.
grab() {
    press f
    wait_for_file "$1" 50 || exit 1
    sleep 0.3
}
same_strip() {
    cmp -l "$1" "$2" | awk '{ at = $1 - 1; row = int(at / 2400); column = int((at % 2400) / 3)
                             if (row >= 20 && column < 100) changed++ } END { exit changed > 0 }'
}
grab screen00.raw
press p; grab screen01.raw
press p; grab screen02.raw
xdotool keydown h; sleep 0.25; grab screen03.raw; xdotool keyup h; sleep 0.1
grab screen04.raw
hold Left; grab screen05.raw
press r; grab screen06.raw
same_strip screen00.raw screen01.raw && { echo "P drew the same frame: no wireframe"; exit 1; }
same_strip screen00.raw screen02.raw || { echo "P twice did not give back the frame before"; exit 1; }
same_strip screen00.raw screen03.raw && { echo "H held showed no help page"; exit 1; }
same_strip screen00.raw screen04.raw || { echo "letting go of H did not give back the frame"; exit 1; }
same_strip screen00.raw screen05.raw && { echo "Left did not turn the camera"; exit 1; }
same_strip screen00.raw screen06.raw || { echo "R did not put the camera back"; exit 1; }
alive "the grabbed keys"; echo "step: P, H, Left and R seen in grabs"

# Wireframe on and off, one and six maps, J and M held, the previews, the help page.
press p; hold t; press p
press b; hold t; press b
hold j; hold m; hold t; hold g; hold t g; hold h; hold h m
alive "the display keys"; echo "step: the display keys"

# The three mapping modes on every object, forward through the list and back.
for object in 1 2 3 4 5 6 7 8 9; do
    press space; press 1; press 2; press 3
done
for object in 1 2 3; do press BackSpace; done
alive "the object and mode keys"; echo "step: the object and mode keys"

# Language both ways; L alone does nothing.
press ctrl+l; hold h; press ctrl+l; press l
alive "the language keys"; echo "step: the language keys"

# Camera: every move and turn key, with and without Shift, and the mouse.
for key in Up Down Home End Insert Delete Left Right Prior Next; do hold $key; hold shift+$key; done
hold Up Down
for step in 1 2 3 4 5; do xdotool mousemove_relative -- 15 -10; sleep 0.05; done
for step in 1 2 3 4 5; do xdotool mousemove_relative -- -20 25; sleep 0.05; done
xdotool mousedown 1; sleep 0.25; xdotool mouseup 1
xdotool mousedown 3; sleep 0.25; xdotool mouseup 3
press r
alive "the camera keys"; echo "step: the camera keys"

# The captures (slow: the frame blocks while they run) and the screen grab.
# Input is polled, so a key pressed and released while a capture blocks the
# frame is never seen: each capture is started once the one before is done.
hold u
wait_for_file spheremap.raw 300 || exit 1
sleep 0.5
hold i
wait_for_file spheremap_down.raw 1200 || exit 1
sleep 0.5
hold f
sleep 0.5
alive "the captures and the grab"; echo "step: the captures and the grab"

# To fullscreen and back: each switch builds a new window and Scene.
press F1
sleep 1
echo "step: window"; find_window || exit 1
hold h
press F1
sleep 1
echo "step: window"; find_window || exit 1
hold space
alive "the fullscreen switch"; echo "step: the fullscreen switch"

press Escape
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then
    echo "the program did not end on ESC"
    kill $pid
    exit 1
fi
}
( drive )
driven=$?
if [ $driven -eq 0 ]; then
    wait $pid
    echo "exit code $?" >program.exit
fi
cat "$work/program.err" 2>/dev/null
[ $driven -eq 0 ] || { echo "FAILED: the run did not complete"; exit 1; }

status=0
grep -q "exit code 0" "$work/program.exit" || { echo "FAILED: $(cat "$work/program.exit")"; status=1; }
if grep -q "GL error" "$work/program.err"; then echo "FAILED: a GL error was reported"; status=1; fi
# What the captures and the grab leave in the working directory.
for file in spheremap.raw spheremap_left.raw spheremap_front.raw spheremap_right.raw \
            spheremap_back.raw spheremap_top.raw spheremap_down.raw; do
    size=$(stat -c %s "$work/$file" 2>/dev/null || echo 0)
    [ "$size" -eq 196608 ] || { echo "FAILED: $file holds $size bytes, not 196608"; status=1; }
done
[ -s "$work/screen00.raw" ] || { echo "FAILED: F saved no screen00.raw"; status=1; }
[ $status -eq 0 ] && echo "passed"
exit $status
