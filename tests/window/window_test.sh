#!/bin/bash
# Runs lumivane in a window on an X server of its own (Xvfb on a free display,
# with an 800x600 screen so the fullscreen mode exists) and drives it with key
# events: F1 (to fullscreen), F1 again (back to a window), ESC.
# Checks that each switch made a new window, and that the program ended with
# status 0 and left no window behind.
set -u
program=$1
source_dir=$2

. "$source_dir/tests/support/window_test_lib.sh"
work=$wt_work
fail() {
    echo "window test: $*" >&2
    [ -f "$work/stderr.txt" ] && { echo "--- program's standard error:" >&2; cat "$work/stderr.txt" >&2; }
    [ -n "${KEEP_WINDOW_TEST:-}" ] && cat "$work/stderr.txt" >&2
    exit 1
}

# The source tree's data files, with settings of our own: a window of the
# screen's size, so the fullscreen mode exists and no question is asked.
wt_run_directory "$work" 800 600
cd "$work" || exit 1
wt_start_x 800x600x24 || fail "Xvfb did not start"

# Waits until the one visible Lumivane window is there and differs from $1;
# prints its id.
wait_for_window() {
    local previous=$1 ids
    for _ in $(seq 1 300); do
        kill -0 "$pid" 2>/dev/null || return 1
        ids=$(xdotool search --onlyvisible --name '^Lumivane$' 2>/dev/null)
        if [ -n "$ids" ] && [ "$(echo "$ids" | wc -l)" -eq 1 ] && [ "$ids" != "$previous" ]; then
            echo "$ids"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Waits up to 30 s for the program to end.
wait_for_end() {
    for _ in $(seq 1 300); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# The program polls its keys once per frame, so a key is held until what it
# does has been seen (a tap could be pressed and released within one frame).
press_f1() {
    local window=$1 next
    xdotool windowfocus "$window" 2>/dev/null
    xdotool keydown F1
    next=$(wait_for_window "$window")
    xdotool keyup F1
    [ -n "$next" ] && echo "$next"
}

wt_spawn "$program" 2>"$work/stderr.txt" </dev/null
pid=$wt_pid

first=$(wait_for_window none) || fail "no window appeared"
second=$(press_f1 "$first") || fail "F1 did not make a new (fullscreen) window"
third=$(press_f1 "$second") || fail "the second F1 did not make a new window"
xdotool windowfocus "$third" 2>/dev/null
xdotool keydown Escape
wait_for_end || fail "the program did not end after ESC"
xdotool keyup Escape
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
if xdotool search --name '^Lumivane$' >/dev/null 2>&1; then fail "a window is left after the end"; fi
if grep -q "no display can be reached" "$work/stderr.txt"; then fail "the program ran headless"; fi
echo "window test: F1, F1, ESC handled; ended with status 0, no window left"
