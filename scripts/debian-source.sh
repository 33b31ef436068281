# Sourced by the scripts that need a Debian source package the machine's own apt sources
# do not offer (the VST3 SDK, which carries Steinberg's validator, and JUCE 8): it asks
# Debian's archive for it through a private apt configuration, so the machine's own
# sources and package lists stay as they are, and keeps what it fetched in a cache
# outside the clone.
#
#   EMBERLUNE_CACHE_DIR      the cache (default ${XDG_CACHE_HOME:-~/.cache}/emberlune)
#   EMBERLUNE_DEBIAN_MIRROR  the archive (default http://deb.debian.org/debian)

emberlune_cache_dir=${EMBERLUNE_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/emberlune}

# lock_emberlune_cache / unlock_emberlune_cache: while held, no other run sharing the
# cache (two checkouts, say) unpacks or builds into it; a second run waits for the first.
# The lock goes at the latest when the calling script ends.
lock_emberlune_cache() {
    mkdir -p "$emberlune_cache_dir"
    exec {emberlune_cache_lock}>"$emberlune_cache_dir/.lock"
    flock "$emberlune_cache_lock"
}
unlock_emberlune_cache() {
    flock -u "$emberlune_cache_lock"
}

# debian_source_fetch PACKAGE VERSION SUITE DEST
# Downloads the files of source package PACKAGE at VERSION from SUITE into DEST, checked
# against the archive's signed index by apt. A version whose .dsc the mirror lacks still
# brings its original tarballs; the caller checks for the files it needs.
debian_source_fetch() {
    local package=$1 version=$2 suite=$3 dest=$4
    local apt_dir=$emberlune_cache_dir/apt-$suite
    local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    [ -f "$keyring" ] || { echo "debian-source: no Debian archive keyring at $keyring" >&2; return 1; }
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$dest"
    echo "deb-src [signed-by=$keyring] ${EMBERLUNE_DEBIAN_MIRROR:-http://deb.debian.org/debian} $suite main" \
        >"$apt_dir/sources.list"
    local apt_options=(
        -o "Dir::Etc::SourceList=$apt_dir/sources.list"
        -o Dir::Etc::SourceParts=/dev/null
        -o "Dir::State::Lists=$apt_dir/lists"
        -o "Dir::Cache=$apt_dir/cache"
        -o APT::Sandbox::User=root
    )
    apt-get "${apt_options[@]}" -qq update ||
        { echo "debian-source: could not read the $suite source index" >&2; return 1; }
    # apt fails the whole call when one file of the version (a missing .dsc) is not on
    # the mirror, after fetching the others.
    (cd "$dest" && apt-get "${apt_options[@]}" -qq source --download-only "$package=$version") ||
        echo "debian-source: apt could not fetch every file of $package $version; continuing with what it fetched" >&2
}
