#!/bin/bash
# Captures that stop when asked, in the real program:
#  1. I in an X window: the title shows the progress, the window keeps its
#     picture, ESC stops the capture between rows (the maps finished before
#     are whole, the rest as they were, no .part) and ends the program;
#  2. U stopped by the close button (WM_DELETE_WINDOW): the program ends,
#     spheremap.raw is as it was;
#  3. I stopped by SIGTERM: the program ends as for the close button;
#  4. --capture six in batch (per texel, then ray cast) stopped by SIGINT and
#     SIGTERM while a map is computed: "capture interrupted", status 130,
#     earlier maps whole.
# Each stop is timed from the request to the program's word on standard
# error and judged against a loose bound (a loaded machine is slow); the
# times are printed.
set -u
program=$1
source_dir=$2
close_window=${LUMIVANE_CLOSE_WINDOW:?the close_window helper is not named}

. "$source_dir/tests/support/window_test_lib.sh"
work=$wt_work
pid=
bound=1.0

fail() {
    echo "capture stop test: $*" >&2
    [ -f "$work/stderr.txt" ] && { echo "--- program's standard error:" >&2; cat "$work/stderr.txt" >&2; }
    exit 1
}

size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }
file_is() { [ "$(size_of "$1")" -eq "$2" ]; }
now() { date +%s.%N; }
ended() { ! kill -0 "$pid" 2>/dev/null; }
# wait_until SECONDS COMMAND...: true once COMMAND is, false when the time is
# up or the program has ended.
wait_until() {
    local deadline
    deadline=$(awk -v t="$(now)" -v d="$1" 'BEGIN { printf "%.3f", t + d }')
    shift
    while awk -v t="$(now)" -v d="$deadline" 'BEGIN { exit !(t < d) }'; do
        "$@" && return 0
        ended && return 1
        sleep 0.01
    done
    return 1
}
said() { grep -q "$1" "$work/stderr.txt"; }
title_has() { xdotool getwindowname "$window" 2>/dev/null | grep -q "$1"; }
# Waits for the program's end and sets status.
finish() {
    for _ in $(seq 1 300); do ended && break; sleep 0.05; done
    ended || fail "$1: the program did not end"
    wait "$pid"
    status=$?
    pid=
}
# judge WHAT START: the time from START to "capture interrupted" within the bound.
judge() {
    local took
    took=$(awk -v a="$stopped_at" -v b="$2" 'BEGIN { printf "%.3f", a - b }')
    echo "capture stop test: $1 stopped the capture after $took s"
    awk -v t="$took" -v b="$bound" 'BEGIN { exit !(t < b) }' || fail "$1 took $took s to stop the capture (bound $bound s)"
}
marker() { head -c 1000 /dev/zero | tr '\0' m; }
# Every map written before the stop is whole; those after it are still the marker.
check_maps() {  # check_maps DIR SIDE_BYTES WHAT
    local dir=$1 bytes=$2 written=0 side file
    for side in left front right back top down; do
        file="$dir/spheremap_$side.raw"
        if [ "$(size_of "$file")" -eq "$bytes" ]; then
            written=$((written + 1))
        elif [ "$(cat "$file")" != "$(marker)" ]; then
            fail "$3: $file is neither a whole map nor what was there before"
        fi
    done
    ls "$dir"/*.part >/dev/null 2>&1 && fail "$3: a temporary file was left behind"
    [ "$written" -ge 1 ] || fail "$3: no map was written before the stop"
    [ "$written" -le 5 ] || fail "$3: all six maps were written: nothing was interrupted"
}
start_window() {
    wt_run_directory "$1" 800 600
    cd "$1" || exit 1
    for side in left front right back top down; do marker >"spheremap_$side.raw"; done
    marker >spheremap.raw
    wt_spawn "$program" 2>"$work/stderr.txt" </dev/null
    pid=$wt_pid
    window=
    for _ in $(seq 1 200); do
        window=$(xdotool search --name '^Lumivane$' 2>/dev/null | head -n 1)
        [ -n "$window" ] && break
        ended && fail "the program ended before its window appeared"
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window appeared"
    sleep 0.5
    xdotool windowfocus "$window" 2>/dev/null
    sleep 0.2
}
key() {
    xdotool keydown "$1"
    sleep 0.1
    xdotool keyup "$1"
}
# Share of the window's bytes that are not black, in percent.
lit_percent() {
    xwd -silent -id "$window" | tail -c $((800 * 600 * 4)) | od -A n -t u1 -v |
        tr -s ' ' '\n' | awk 'NF { n++; if ($1 > 8) lit++ } END { print int(100 * lit / n) }'
}

wt_start_x 800x600x24 || fail "Xvfb did not start"

# --- 1. I, progress in the title, ESC
start_window "$work/escape"
key i
wait_until 30 title_has "computing map 2 of 6" || fail "the title never said \"computing map 2 of 6\""
title=$(xdotool getwindowname "$window")
echo "$title" | grep -q "[0-9]%" || fail "the title shows no percentage: $title"
[ "$(lit_percent)" -ge 5 ] || fail "the window went black while the maps were computed"
started=$(now)
xdotool key Escape
wait_until 10 said "capture interrupted" || fail "ESC did not stop the capture"
stopped_at=$(now)
judge ESC "$started"
finish ESC
[ "$status" -eq 0 ] || fail "ESC during I ended the program with status $status"
check_maps . 196608 ESC
[ "$(cat spheremap.raw)" = "$(marker)" ] || fail "I touched spheremap.raw"

# --- 2. U, the close button
start_window "$work/close"
key u
wait_until 30 title_has "computing map 1 of 1" || fail "the title never said \"computing map 1 of 1\""
started=$(now)
"$close_window" "$window" || fail "the close request could not be sent"
wait_until 10 said "capture interrupted" || fail "the close button did not stop the capture"
stopped_at=$(now)
judge "the close button" "$started"
finish "the close button"
[ "$status" -eq 0 ] || fail "the close button during U ended the program with status $status"
[ "$(cat spheremap.raw)" = "$(marker)" ] || fail "the stopped U changed spheremap.raw"
ls ./*.part >/dev/null 2>&1 && fail "the stopped U left a temporary file"

# --- 3. I, SIGTERM
start_window "$work/term"
key i
wait_until 30 title_has "computing map 2 of 6" || fail "the title never said \"computing map 2 of 6\""
started=$(now)
kill -TERM "$pid"
wait_until 10 said "capture interrupted" || fail "SIGTERM did not stop the capture in the window"
stopped_at=$(now)
judge "SIGTERM in the window" "$started"
finish "SIGTERM in the window"
[ "$status" -eq 0 ] || fail "SIGTERM during I ended the program with status $status"
check_maps . 196608 "SIGTERM in the window"

wt_stop_all

# --- 4. batch, both methods, both signals
batch() {  # batch SIGNAL SIZE ARGUMENTS...
    local signal=$1 size=$2
    shift 2
    wt_run_directory "$work/batch-$signal" 800 600
    cd "$work/batch-$signal" || exit 1
    mkdir maps
    for side in left front right back top down; do marker >"maps/spheremap_$side.raw"; done
    wt_spawn "$program" --capture six --size "$size" --out maps "$@" >"$work/stdout.txt" 2>"$work/stderr.txt" </dev/null
    pid=$wt_pid
    # Signalled once the first map is computed: the signal falls into the
    # next one's computation (the maps are written after all are computed).
    wait_until 120 said "map 1 of 6" || fail "$signal, $*: the first map was never computed"
    started=$(now)
    kill "-$signal" "$pid"
    wait_until 10 said "capture interrupted" || fail "$signal did not stop the batch capture ($*)"
    stopped_at=$(now)
    judge "$signal in batch ($*)" "$started"
    finish "$signal in batch"
    [ "$status" -eq 130 ] || fail "$signal during --capture six $* ended with status $status, not 130"
    check_maps maps $((size * size * 3)) "$signal in batch ($*)"
}
batch INT 512 --method gl
batch TERM 512 --method gl
batch INT 4096
batch TERM 4096

echo "capture stop test: ESC, the close button and SIGTERM in the window, SIGINT and SIGTERM in batch: all stopped"
