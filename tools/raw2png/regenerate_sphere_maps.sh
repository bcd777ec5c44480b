#!/bin/sh
# Recomputes data/spheremap_{left,front,right,back,top,down}.jpg with the
# program's own six-map capture of the environment cube in data/:
# `lumivane --capture six` in a scratch directory, then raw2png --jpeg.
# usage: tools/raw2png/regenerate_sphere_maps.sh [BUILD_DIR]   (default: build)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$root/data" "$work/data"
(cd "$work" && "$build/lumivane" --capture six)
for side in left front right back top down; do
    "$build/tools/raw2png/raw2png" --size 256x256 --jpeg=90 \
        --output "$root/data/spheremap_$side.jpg" "$work/spheremap_$side.raw"
done
echo "data/spheremap_*.jpg regenerated"
