# Fetching Debian's source packages through a private source list, for the
# scripts that build libraries for another target (build-windows.sh,
# build-web.sh). Sourced, not run. Before sourcing, set `out` (the build
# folder: its apt/, src/ and stamps/ are used) and `tool` (the name messages
# start with). The system's apt configuration is left alone.

mkdir -p "$out/apt/lists/partial" "$out/apt/cache/archives/partial" "$out/apt/parts" "$out/src" "$out/stamps"
apt_private=(
    -o "Dir::Etc::SourceList=$out/apt/sources.list"
    -o "Dir::Etc::SourceParts=$out/apt/parts"
    -o "Dir::State::Lists=$out/apt/lists"
    -o "Dir::Cache=$out/apt/cache"
    -o "APT::Sandbox::User=root"
)

# The private list names the same Debian archive and release the machine's
# own apt sources use, for sources instead of binaries.
prepare_source_list() {
    [ -s "$out/apt/sources.list" ] && return
    local site release
    read -r site release < <(apt-get indextargets --format '$(SITE) $(RELEASE) $(TARGET_OF)' 2>/dev/null |
        awk '$3 == "deb" && $1 ~ /\/debian\/?$/ && $2 !~ /-/ { print $1, $2; exit }')
    if [ -z "${site:-}" ]; then
        echo "$tool: no Debian archive found in the machine's apt sources" >&2
        exit 1
    fi
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $site $release main" \
        >"$out/apt/sources.list"
    echo "$tool: sources from $site $release" >&2
}

apt_updated=no
# fetch PACKAGE: unpacks Debian's source of PACKAGE under $out/src (once) and
# prints its directory.
fetch() {
    local package=$1
    local stamp="$out/stamps/$package.fetched"
    if [ ! -s "$stamp" ] || [ ! -d "$(cat "$stamp")" ]; then
        prepare_source_list
        if [ $apt_updated = no ]; then
            apt-get "${apt_private[@]}" update -qq >&2
            apt_updated=yes
        fi
        echo "$tool: fetching the source of $package" >&2
        (cd "$out/src" && apt-get "${apt_private[@]}" source -qq "$package" >/dev/null)
        local directory
        directory=$(find "$out/src" -maxdepth 1 -mindepth 1 -type d -name "$package-[0-9]*" | sort | tail -1)
        [ -n "$directory" ] || { echo "$tool: no source directory for $package" >&2; exit 1; }
        echo "$directory" >"$stamp"
    fi
    cat "$stamp"
}
