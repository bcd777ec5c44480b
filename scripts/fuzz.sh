#!/bin/bash
# Builds the fuzz harnesses of fuzz/ with clang's libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer (build-fuzz), then runs each for
# LUMIVANE_FUZZ_SECONDS (30) from its corpus and the shipped data files, with
# its dictionary, 2 GB of memory at most and 5 s per input, LUMIVANE_JOBS (2)
# harnesses at a time. Any finding fails
# the script; its input is left in build-fuzz/findings/ to go into the corpus
# with the fix. Usage: scripts/fuzz.sh [harness...] (default: all of them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${LUMIVANE_FUZZ_SECONDS:-30}
jobs=${LUMIVANE_JOBS:-2}
build="$root/build-fuzz"
harnesses=("$@")
[ ${#harnesses[@]} -eq 0 ] && harnesses=(settings key_script options dxf model3ds bmp jpeg png sky hdr exr cube)

"$root/scripts/install-deps.sh" --fuzz
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVANE_FUZZ=ON \
    -DLUMIVANE_TESTS=OFF -DLUMIVANE_TOOLS=OFF -DLUMIVANE_BENCH=OFF -DLUMIVANE_WERROR=OFF >/dev/null
targets=()
for name in "${harnesses[@]}"; do targets+=("${name}_fuzzer"); done
mkdir -p "$build"
if ! cmake --build "$build" -j"$jobs" --target "${targets[@]}" >"$build/build.log" 2>&1; then
    tail -50 "$build/build.log" >&2
    exit 1
fi

seeds() {
    case "$1" in
    dxf) ls "$root"/data/*.dxf ;;
    model3ds) ls "$root"/data/*.3ds ;;
    bmp) ls "$root"/data/*.bmp ;;
    jpeg) ls "$root"/data/*.jpg ;;
    png) ls "$root"/tests/scene/reference/*.png ;;
    esac
}

findings="$build/findings"
rm -rf "$findings"
mkdir -p "$findings"

# Runs one harness for $seconds from a copy of its corpus; its log and any
# finding go to $findings. libFuzzer adds what it learns to the first
# directory: a copy, so the committed corpus only changes by hand.
run_harness() {
    local name=$1 work status=0
    work=$(mktemp -d "${TMPDIR:-/tmp}/lumivane-corpus-$name-XXXXXX")
    cp "$root/fuzz/corpus/$name"/* "$work/"
    for seed in $(seeds "$name"); do cp "$seed" "$work/"; done
    local dictionary=()
    [ -f "$root/fuzz/dict/$name.dict" ] && dictionary=(-dict="$root/fuzz/dict/$name.dict")
    ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/${name}_fuzzer" "$work" "${dictionary[@]}" \
        -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=5 -detect_leaks=0 -print_final_stats=1 \
        -artifact_prefix="$findings/$name-" >"$findings/$name.log" 2>&1 || status=$?
    rm -rf "$work"
    return $status
}

# Each harness is one process on one core: $jobs of them run at once.
failed=()
pending=("${harnesses[@]}")
declare -A running=()
while [ ${#pending[@]} -gt 0 ] || [ ${#running[@]} -gt 0 ]; do
    while [ ${#pending[@]} -gt 0 ] && [ ${#running[@]} -lt "$jobs" ]; do
        name=${pending[0]}
        pending=("${pending[@]:1}")
        echo "fuzz: $name for $seconds s"
        run_harness "$name" &
        running[$!]=$name
    done
    status=0
    wait -n -p done_pid || status=$?
    name=${running[$done_pid]}
    unset "running[$done_pid]"
    if [ "$status" -ne 0 ]; then
        failed+=("$name")
        tail -40 "$findings/$name.log" >&2
    fi
    grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "$findings/$name.log" | sed "s/^/fuzz: $name /" || true
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: findings in ${failed[*]}; inputs in $findings" >&2
    exit 1
fi
echo "fuzz: no findings"
