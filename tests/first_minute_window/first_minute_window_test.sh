#!/bin/bash
# The program's first minute in a real X window: Xvfb with a 1024 x 768
# screen and no window manager, a 640 x 480 window, the pointer resting far
# from the window's centre when the program starts. The start view must look
# straight ahead (the frame equals a headless frame with no input), and quick
# taps of Space, F and ESC (down and up between two frames) must act.
# Minimised (SDL takes an unmapped window for a minimised one), the program
# must sleep instead of polling, end on a termination signal, and draw again
# as soon as it is restored.
# Usage: first_minute_window_test.sh <lumivane> <source root>
set -u
program=$1
source_dir=$2

. "$source_dir/tests/support/window_test_lib.sh"
work=$wt_work
fail() {
    echo "first minute window test: $*" >&2
    [ -f "$work/stderr.txt" ] && { echo "--- program's standard error:" >&2; cat "$work/stderr.txt" >&2; }
    exit 1
}

# Pixels of two 640 x 480 raw pictures, below the frame-rate figure's rows,
# that differ by more than 24 in a channel; prints the count.
differing_pixels() {
    cmp -l "$1" "$2" | awk -v width=640 -v skip=24 '
        function octal(text,   value, i) {
            value = 0
            for (i = 1; i <= length(text); ++i) value = value * 8 + substr(text, i, 1)
            return value
        }
        {
            pixel = int(($1 - 1) / 3)
            if (pixel < skip * width || pixel == last) next
            d = octal($2) - octal($3)
            if (d > 24 || d < -24) { ++count; last = pixel }
        }
        END { print count + 0 }'
}
# At most 1% of the compared pixels may differ.
allowed=$(((480 - 24) * 640 / 100))

wt_run_directory "$work" 640 480
cd "$work" || exit 1

# What the start view looks like with no input at all: the sphere (one tap of
# Space), whose picture does not change as it turns, grabbed headless.
"$program" --headless --frames 6 --keys "2:SPACE 5:F" 2>"$work/stderr.txt" || fail "the headless reference run failed"
mv screen00.raw reference.raw || fail "the headless run wrote no screen grab"

wt_start_x 1024x768x24 || fail "Xvfb did not start"

wait_for_window() {
    for _ in $(seq 1 300); do
        kill -0 "$wt_pid" 2>/dev/null || return 1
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
# area is at 0, 0, its centre at 320, 240): tap Space, tap F, compare, tap ESC.
start_with_pointer_at() {
    local x=$1 y=$2 status count
    rm -f screen*.raw
    xdotool mousemove "$x" "$y"
    wt_spawn "$program" 2>"$work/stderr.txt" </dev/null
    wait_for_window || fail "no window appeared (pointer at $x, $y)"
    sleep 1
    # xdotool sends a key's down and up back to back, well within one frame.
    xdotool key space
    sleep 0.5
    xdotool key f
    wait_for_file screen00.raw || fail "a tap of F wrote no screen grab (pointer at $x, $y)"
    xdotool key Escape
    for _ in $(seq 1 100); do kill -0 "$wt_pid" 2>/dev/null || break; sleep 0.1; done
    wait "$wt_pid"
    status=$?
    [ "$status" -eq 0 ] || fail "the program ended with status $status after a tap of ESC (pointer at $x, $y)"
    grep -q "no display can be reached" "$work/stderr.txt" && fail "the program ran headless"
    count=$(differing_pixels reference.raw screen00.raw)
    [ "$count" -le "$allowed" ] ||
        fail "pointer at $x, $y: $count pixels differ from the view straight ahead (at most $allowed may), or Space did not act"
    echo "pointer at $x, $y: $count pixels differ (at most $allowed may)"
}

start_with_pointer_at 512 384  # the middle of the screen, where the pointer starts
start_with_pointer_at 630 470  # near the window's lower right corner
start_with_pointer_at 1000 740 # outside the window

# Processor time (clock ticks) the process has used so far.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
ticks_per_second=$(getconf CLK_TCK)

# Minimised and restored, then minimised and ended by a termination signal.
rm -f screen*.raw
wt_spawn "$program" 2>"$work/stderr.txt" </dev/null
wait_for_window || fail "no window appeared"
window=$(xdotool search --onlyvisible --name '^Lumivane$' | tail -1)
sleep 1
xdotool windowunmap "$window"
sleep 0.5
before=$(cpu_ticks "$wt_pid")
sleep 2
used=$(($(cpu_ticks "$wt_pid") - before))
# A loop that polls uses a whole core (and Mesa's threads more); a sleeping
# one wakes a few times a second. A tenth of a core leaves a wide margin.
[ "$used" -le $((2 * ticks_per_second / 10)) ] ||
    fail "minimised, the program used $used clock ticks of processor time in 2 s"
echo "minimised: $used clock ticks of processor time in 2 s"
xdotool windowmap "$window"
sleep 0.3
xdotool windowfocus "$window"
xdotool key f
wait_for_file screen00.raw || fail "restored, a tap of F wrote no screen grab"
xdotool windowunmap "$window"
sleep 0.5
kill -TERM "$wt_pid"
for _ in $(seq 1 50); do kill -0 "$wt_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$wt_pid" 2>/dev/null && fail "minimised, the program did not end on a termination signal"
wait "$wt_pid"
status=$?
[ "$status" -eq 0 ] || fail "ended by a termination signal while minimised, the status was $status"
echo "first minute window test: straight ahead from every pointer position; taps of Space, F and ESC acted; minimised it slept, resumed and ended on a signal"
