# Shared by the window tests (sourced, not run): a work directory, an X server
# of the test's own, the program's run directory, and a cleanup that ends every
# process the test started, whether it passes, fails or is interrupted.
#   wt_start_x SCREEN        Xvfb on a free display (-displayfd), DISPLAY set
#   wt_run_directory DIR W H data/ of links to the source tree's files, with
#                            settings for a W x H window that ask nothing
#   wt_spawn COMMAND...      starts COMMAND in the background; its pid in wt_pid
#   wt_stop_all              ends every spawned process and the X server
# Needs source_dir set to the source root before wt_run_directory.

wt_work=$(mktemp -d)
wt_pids=()
wt_pid=
wt_xvfb=

# Ends a process and every process below it.
wt_end_tree() {
    local pid=$1 child
    for child in $(pgrep -P "$pid" 2>/dev/null); do wt_end_tree "$child"; done
    kill "$pid" 2>/dev/null
    for _ in $(seq 1 20); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
}

wt_stop_all() {
    local pid
    for pid in "${wt_pids[@]}"; do wt_end_tree "$pid"; done
    wt_pids=()
    [ -n "$wt_xvfb" ] && wt_end_tree "$wt_xvfb"
    wt_xvfb=
}

wt_cleanup() {
    wt_stop_all
    rm -rf "$wt_work"
}
trap wt_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Auto-repeat is off: a key held down gives one key-down, as the tests expect.
# -noreset keeps the server as it is when its last client leaves; a reset
# would refuse a program started in that moment ("x11 not available").
wt_start_x() {
    local screen=${1:-800x600x24} number
    Xvfb -displayfd 1 -screen 0 "$screen" -nolisten tcp -noreset -r -ardelay 100000 \
        >"$wt_work/display" 2>"$wt_work/xvfb.log" &
    wt_xvfb=$!
    for _ in $(seq 1 100); do
        grep -q '^[0-9]' "$wt_work/display" 2>/dev/null && break
        kill -0 "$wt_xvfb" 2>/dev/null || break
        sleep 0.1
    done
    number=$(head -n1 "$wt_work/display" 2>/dev/null)
    if [ -z "$number" ]; then
        cat "$wt_work/xvfb.log" >&2
        echo "Xvfb did not start" >&2
        return 1
    fi
    export DISPLAY=":$number"
    unset WAYLAND_DISPLAY XAUTHORITY
}

wt_run_directory() {
    local dir=$1 width=$2 height=$3 file
    mkdir -p "$dir/data"
    for file in "$source_dir"/data/*; do
        [ -e "$file" ] && [ "$(basename "$file")" != init.txt ] && ln -s "$file" "$dir/data/"
    done
    # Colour depth 24 as the Xvfb screen has it, so F1 finds its fullscreen mode.
    printf 'width=%s\nheight=%s\ncolorbit=24\nfullscreen=no\n' "$width" "$height" >"$dir/data/init.txt"
}

wt_spawn() {
    "$@" &
    wt_pid=$!
    wt_pids+=("$wt_pid")
}
