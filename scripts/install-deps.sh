#!/bin/bash
# Installs the Debian packages Lumivane needs. Without arguments: what
# building and running the program take. With --test: also the test and
# benchmark libraries, the window-test tools and the formatter; --fuzz: clang
# and libFuzzer; --package: what building the .deb and its man page take;
# --web: Emscripten and what fetching Debian's sources takes (the web build);
# --web-test: headless Chromium and Python's WebSocket client (its test).
# Idempotent: quiet when everything is there; runs apt-get update only when
# something is missing; uses sudo when not run as root.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    libsdl2-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libegl-mesa0
    libjpeg62-turbo-dev libpng-dev libopenexr-dev libimath-dev libstb-dev
)
for group in "$@"; do
    case "$group" in
    --test)
        packages+=(libgtest-dev libbenchmark-dev libfreetype-dev fonts-dejavu-core
            xvfb xauth xdotool x11-apps clang-format help2man libgles-dev libegl-dev) ;;
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;
    --package) packages+=(help2man dpkg-dev file) ;;
    --web) packages+=(emscripten dpkg-dev xz-utils python3) ;;
    --web-test) packages+=(chromium python3-websocket) ;;
    *)
        echo "install-deps: unknown group $group (--test, --fuzz, --package, --web, --web-test)" >&2
        exit 2
        ;;
    esac
done

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    run_as_root=()
elif command -v sudo >/dev/null; then
    run_as_root=(sudo)
else
    echo "install-deps: missing packages (${missing[*]}), and neither root nor sudo is available" >&2
    exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${run_as_root[@]}" apt-get update -qq
"${run_as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
# The downloaded archives are not needed once installed; on a small disk they
# would take room the builds need (the web and Windows tools alone are over a
# gigabyte of archives).
"${run_as_root[@]}" apt-get clean
