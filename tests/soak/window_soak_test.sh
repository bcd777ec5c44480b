#!/bin/bash
# The soak in a real X window (Xvfb): the program switches between window and
# fullscreen REBUILDS times by script, then, in a second run, draws FRAMES
# frames through every object, both with --check-gl. Resident memory is read
# from /proc every 0.2 s; once a fifth of each run is behind (the first 50 or
# so switches, the first round of objects), it may not rise by more than 3 MB.
# The X server's and Mesa's buffers still move by up to about 1.3 MB after
# that on an idle machine with nothing leaked; a leak of one window's worth
# per switch (a texture, a context) passes 3 MB within a few dozen switches.
# No GL error may be reported and both runs end with status 0.
# The X screen is the window's own size, so the fullscreen mode F1 asks for is
# the one mode the server has and no "continue in a window?" question comes.
# Should a message box appear all the same, the run fails at once naming it,
# and a run that outlasts its deadline is ended: the soak never waits on a box
# nobody answers, whatever the machine's load.
set -u
program=$1
source_dir=$2
rebuilds=${LUMIVANE_WINDOW_SOAK_REBUILDS:-300}
frames=${LUMIVANE_WINDOW_SOAK_FRAMES:-5000}
deadline=${LUMIVANE_WINDOW_SOAK_DEADLINE:-270}

. "$source_dir/tests/support/window_test_lib.sh"
work=$wt_work
fail() {
    echo "window soak: $*" >&2
    [ -f "$work/stderr.txt" ] && { echo "--- program's standard error:" >&2; tail -20 "$work/stderr.txt" >&2; }
    exit 1
}

wt_run_directory "$work" 320 240
cd "$work" || exit 1
wt_start_x 320x240x24 || fail "Xvfb did not start"

# Runs the program with a key script and a frame limit, sampling its resident
# memory (kB, one a line) into $work/rss.txt.
run_sampled() {
    local script=$1 limit=$2 rss box started
    : >"$work/rss.txt"
    wt_spawn "$program" --check-gl --keys "$script" --frames "$limit" 2>"$work/stderr.txt" </dev/null
    pid=$wt_pid
    started=$SECONDS
    while kill -0 "$pid" 2>/dev/null; do
        rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
        [ -n "$rss" ] && echo "$rss" >>"$work/rss.txt"
        # Every message box is written to standard error as "caption: text"
        # before it is shown; the program's own lines start with its name (libraries' own warnings are passed over).
        box=$(grep -v -m1 -E '^(lumivane: |  |MESA|libEGL|libGL|Xlib|==|SUMMARY)' "$work/stderr.txt" 2>/dev/null)
        if [ -n "$box" ]; then
            wt_end_tree "$pid"
            fail "a message box waits for an answer: $box"
        fi
        if [ $((SECONDS - started)) -ge "$deadline" ]; then
            wt_end_tree "$pid"
            fail "the run did not end within $deadline s"
        fi
        sleep 0.2
    done
    wait "$pid"
    status=$?
    pid=
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
    if grep -q "GL error" "$work/stderr.txt"; then fail "$(grep -m1 'GL error' "$work/stderr.txt")"; fi
    if grep -q "no display can be reached" "$work/stderr.txt"; then fail "the program ran headless"; fi
}

# Growth in kB of the samples after the first fifth over the highest sample
# of the fifth that follows it.
growth() {
    awk '{ v[NR] = $1 } END {
        if (NR < 10) { print "too few samples"; exit }
        start = int(NR / 5); settle = int(2 * NR / 5); base = 0; high = 0
        for (i = start; i <= settle; ++i) if (v[i] > base) base = v[i]
        for (i = settle; i <= NR; ++i) if (v[i] > high) high = v[i]
        print high - base, base, high, NR
    }' "$work/rss.txt"
}

check() {
    local what=$1 result
    result=$(growth)
    set -- $result
    [ "$#" -eq 4 ] || fail "$what: $result"
    echo "window soak: $what: $4 samples, resident $2 kB after the first fifth, at most $3 kB later"
    # Under AddressSanitizer (LUMIVANE_SOAK_MEMORY=report) the sanitizer's
    # own bookkeeping grows with every window; the figures are only shown.
    [ "${LUMIVANE_SOAK_MEMORY:-check}" = report ] && return
    [ "$1" -le 3072 ] || fail "$what: resident memory grew by $1 kB"
}

script=
for i in $(seq 1 "$rebuilds"); do script+="$((2 * i)):F1 "; done
run_sampled "$script" $((2 * rebuilds + 2))
check "$rebuilds switches"

script=
for frame in $(seq 400 400 $((frames - 1))); do script+="$frame:SPACE $((frame + 50)):$((frame / 400 % 3 + 1)) "; done
run_sampled "$script" "$frames"
check "$frames frames"
