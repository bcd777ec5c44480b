#!/bin/bash
# Builds the Debian package build-package/lumivane_<version>_<arch>.deb: the
# program and raw2png for /usr, the data in /usr/share/lumivane/data, the man
# page, the desktop entry and the icon; its runtime libraries are its
# dependencies, so `apt install ./lumivane_*.deb` brings them.
#   --test      then install it into a scratch root and run it there
#   --windows   also build the Windows zip (scripts/build-windows.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${LUMIVANE_JOBS:-$(nproc)}
build="$root/build-package"

test=false
windows=false
for argument in "$@"; do
    case "$argument" in
    --test) test=true ;;
    --windows) windows=true ;;
    *)
        echo "package: unknown option $argument (--test, --windows)" >&2
        exit 2
        ;;
    esac
done

"$root/scripts/install-deps.sh" --package
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DLUMIVANE_TESTS=OFF -DLUMIVANE_BENCH=OFF -DLUMIVANE_TOOLS=OFF -DLUMIVANE_WERROR=ON \
    -DLUMIVANE_REQUIRE_MANPAGE=ON -DLUMIVANE_PACKAGE_TEST=ON >/dev/null
cmake --build "$build" -j"$jobs"
rm -f "$build"/lumivane_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
echo "package: $(ls "$build"/lumivane_*.deb)"

if $test; then
    (cd "$build" && ctest --output-on-failure -L package)
fi
if $windows; then
    "$root/scripts/build-windows.sh" --layers win32 --no-tests
fi
