#!/bin/bash
# The program's captures end to end, judged by the files they write:
#  1. in an X window: U computes spheremap.raw, F saves screen00.raw, ESC ends;
#  2. --capture six --method gl writes the six maps; their front equals the U map;
#  3. --capture single with a 200 x 150 screen (smaller than the map) gives the
#     same map, to within the rounding of a few texels;
#  4. --capture single without an environment fails with a message and no file;
#  5. --capture single that can't write its file says so and fails.
set -u
program=$1
source_dir=$2

. "$source_dir/tests/support/window_test_lib.sh"
work=$wt_work
pid=
fail() {
    # --- 5. a map file that can't be written: reported, status not 0
wt_run_directory "$work/blocked" 800 600
mkdir "$work/blocked/spheremap.raw"
cd "$work/blocked" || exit 1
"$program" --capture single >"$work/stdout.txt" 2>"$work/stderr.txt" </dev/null
status=$?
[ "$status" -ne 0 ] || fail "--capture single ended with status 0 though spheremap.raw can't be written"
grep -q "spheremap.raw" "$work/stderr.txt" || fail "the failed write is not named on standard error"
[ -d spheremap.raw ] || fail "what stood under the map's name was destroyed"

echo "capture window test: $*" >&2
    [ -f "$work/stderr.txt" ] && { echo "--- program's standard error:" >&2; cat "$work/stderr.txt" >&2; }
    exit 1
}


size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }

# Byte of pixel (column, row from the top) of a 256 x 256 raw map, as "r g b".
map_pixel() {
    od -A n -t u1 -j $(( ($3 * 256 + $2) * 3 )) -N 3 "$1" | tr -s ' ' | sed 's/^ //'
}

wait_for() {  # wait_for SECONDS COMMAND...
    local tries=$(( $1 * 10 ))
    shift
    for _ in $(seq 1 "$tries"); do
        "$@" && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
# "count largest" of the bytes in which two files of one size differ.
byte_differences() {
    cmp -l "$1" "$2" | awk '
        function octal(s,  v, i) { v = 0; for (i = 1; i <= length(s); i++) v = v * 8 + substr(s, i, 1); return v }
        { d = octal($2) - octal($3); if (d < 0) d = -d; if (d > m) m = d; n++ }
        END { print n + 0, m + 0 }'
}
file_is() { [ "$(size_of "$1")" -eq "$2" ]; }
ended() { ! kill -0 "$pid" 2>/dev/null; }
# Holds a key long enough for a frame to see it, and shorter than the
# keyboard's auto-repeat delay, so a key that acts once per press acts once.
press() {
    xdotool windowfocus "$window" 2>/dev/null
    sleep 0.2
    xdotool keydown "$1"
    sleep 0.25
    xdotool keyup "$1"
}

# --- 1. U, F, ESC in a window
wt_start_x 800x600x24 || fail "Xvfb did not start"
wt_run_directory "$work/window" 800 600
cd "$work/window" || exit 1
wt_spawn "$program" 2>"$work/stderr.txt" </dev/null
pid=$wt_pid
window=
for _ in $(seq 1 200); do
    window=$(xdotool search --name '^Lumivane$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window appeared"
    sleep 0.1
done
[ -n "$window" ] || fail "no window appeared"
sleep 0.5
press u
wait_for 60 file_is spheremap.raw 196608 || fail "U wrote no 196,608-byte spheremap.raw"
sleep 0.5
press f
wait_for 20 file_is screen00.raw $((800 * 600 * 3)) || fail "F wrote no 1,440,000-byte screen00.raw"
sleep 0.3
press Escape
for _ in $(seq 1 200); do ended && break; sleep 0.1; done
ended || fail "the program did not end after ESC"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
[ "$(map_pixel spheremap.raw 0 0)" = "0 0 0" ] || fail "the map's corner (outside the disc) is not black"
[ "$(map_pixel spheremap.raw 128 128)" != "0 0 0" ] || fail "the map's centre is black"
[ -e screen01.raw ] && fail "one F press wrote two screen grabs"
# The grab holds the frame: not one colour throughout.
[ "$(od -A n -t u1 -v screen00.raw | tr -s ' ' '\n' | sort -u | wc -l)" -gt 8 ] ||
    fail "screen00.raw holds no picture"
ls spheremap.raw.part screen00.raw.part >/dev/null 2>&1 && fail "a temporary file was left behind"

# --- 2. --capture six
wt_run_directory "$work/six" 800 600
cd "$work/six" || exit 1
"$program" --capture six --method gl >"$work/stdout.txt" 2>"$work/stderr.txt" </dev/null
status=$?
[ "$status" -eq 0 ] || fail "--capture six ended with status $status"
for side in left front right back top down; do
    file_is "spheremap_$side.raw" 196608 || fail "--capture six wrote no 196,608-byte spheremap_$side.raw"
done
cmp -s spheremap_front.raw "$work/window/spheremap.raw" || fail "the six-map front differs from the U map"
cmp -s spheremap_front.raw spheremap_back.raw && fail "the front and back maps are the same"

# --- 3. --capture single with a screen smaller than the map
wt_run_directory "$work/small" 200 150
cd "$work/small" || exit 1
"$program" --capture single --method gl >"$work/stdout.txt" 2>"$work/stderr.txt" </dev/null
status=$?
[ "$status" -eq 0 ] || fail "--capture single at 200 x 150 ended with status $status"
# Rendered offscreen instead of in the back buffer: the software GL rounds a
# few texels the other way.
read -r count largest <<<"$(byte_differences spheremap.raw "$work/window/spheremap.raw")"
[ "$count" -le 200 ] && [ "$largest" -le 1 ] ||
    fail "the map made at 200 x 150 differs from the U map in $count bytes, by up to $largest"

# --- 4. no environment to capture
wt_run_directory "$work/broken" 800 600
rm -f "$work/broken/data/environment_jpg.dxf"
cd "$work/broken" || exit 1
"$program" --capture single >"$work/stdout.txt" 2>"$work/stderr.txt" </dev/null
status=$?
[ "$status" -ne 0 ] || fail "--capture single without an environment ended with status 0"
[ -s "$work/stderr.txt" ] || fail "--capture single failed without a word on standard error"
[ -e spheremap.raw ] && fail "a failed capture left spheremap.raw"

# --- 5. a map file that can't be written: reported, status not 0
wt_run_directory "$work/blocked" 800 600
mkdir "$work/blocked/spheremap.raw"
cd "$work/blocked" || exit 1
"$program" --capture single >"$work/stdout.txt" 2>"$work/stderr.txt" </dev/null
status=$?
[ "$status" -ne 0 ] || fail "--capture single ended with status 0 though spheremap.raw can't be written"
grep -q "spheremap.raw" "$work/stderr.txt" || fail "the failed write is not named on standard error"
[ -d spheremap.raw ] || fail "what stood under the map's name was destroyed"

echo "capture window test: U, F, ESC; --capture six; small screen; failures: all as expected"
