#!/bin/bash
# Installs the .deb that cpack made in the build folder into a scratch root
# (dpkg --root, no container), checks what it holds and what it depends on,
# then runs the installed program from another folder: it must find its
# installed data, say so, and write its map into that folder.
#   deb_install_test.sh BUILD_FOLDER
set -euo pipefail
build=${1:?usage: deb_install_test.sh BUILD_FOLDER}
fail() { echo "deb_install_test: $*" >&2; exit 1; }

debs=("$build"/lumivane_*.deb)
[ -f "${debs[0]}" ] || fail "no lumivane_*.deb in $build (run cpack -G DEB there first)"
deb=${debs[0]}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$scratch/work"
touch "$root/var/lib/dpkg/status"

# The runtime libraries are the host's: the scratch root's own package
# database knows none of them, so dependencies are checked below instead.
force=(--force-depends)
[ "$(id -u)" -eq 0 ] || force+=(--force-not-root)
dpkg --root="$root" "${force[@]}" -i "$deb" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg -i failed"; }

# The libraries the program links come in by dependency, and so do Mesa's
# drivers, which it loads at run time.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libsdl2-2.0-0 libjpeg62-turbo libpng16-16 libopengl0 libglu1-mesa libgl1 libegl1 libgl1-mesa-dri libegl-mesa0; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done

for file in usr/bin/lumivane usr/bin/raw2png usr/share/lumivane/data/environment_jpg.dxf \
    usr/share/lumivane/data/spheremap_front.jpg usr/share/man/man1/lumivane.1.gz \
    usr/share/applications/lumivane.desktop usr/share/icons/hicolor/32x32/apps/lumivane.png; do
    [ -f "$root/$file" ] || fail "the package does not install /$file"
done
grep -q '^Exec=lumivane$' "$root/usr/share/applications/lumivane.desktop" || fail "desktop entry without Exec=lumivane"
zgrep -qF 'capture\fR single' "$root/usr/share/man/man1/lumivane.1.gz" || fail "the man page lacks the options"

cd "$scratch/work"
status=0
"$root/usr/bin/lumivane" --capture single >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 0 ] || { cat "$scratch/out" "$scratch/err"; fail "lumivane --capture single ended with $status"; }
grep -qF "reading the program's files from $root/usr/share/lumivane/data/" "$scratch/err" ||
    { cat "$scratch/err"; fail "standard error does not name the installed data folder"; }
[ "$(stat -c %s spheremap.raw)" -eq $((256 * 256 * 3)) ] || fail "spheremap.raw is not a whole 256 x 256 map"
[ ! -e data ] || fail "the program made data/ in the working folder"

"$root/usr/bin/raw2png" spheremap.raw >/dev/null || fail "the installed raw2png can't convert the map"
[ -s spheremap.png ] || fail "raw2png wrote no spheremap.png"
echo "deb_install_test: $(basename "$deb") installed into a scratch root and ran there"
