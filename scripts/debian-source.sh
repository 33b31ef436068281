# Sourced by every script that needs a Debian source package (the VST3 SDK, which carries
# Steinberg's validator; JUCE 8; libpng and libjpeg for the Windows build): it asks
# Debian's archive for it through a private apt configuration, kept in a cache outside
# the clone, so the machine's own apt sources and package lists are never touched and no
# machine needs source entries of its own.
#
#   EMBERLUNE_CACHE_DIR               the cache (default ${XDG_CACHE_HOME:-~/.cache}/emberlune)
#   EMBERLUNE_DEBIAN_MIRROR           the archive (default http://deb.debian.org/debian)
#   EMBERLUNE_DEBIAN_SECURITY_MIRROR  its security updates (default
#                                     http://deb.debian.org/debian-security)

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

# debian_source_fetch PACKAGE VERSION SUITES DEST
# Downloads the files of source package PACKAGE at VERSION into DEST, checked against the
# archive's signed index by apt. SUITES is one suite (trixie) or several (bookworm
# bookworm-updates bookworm-security: a release with its updates; a security suite comes
# from the security archive); an empty VERSION takes the newest they hold. A version
# whose .dsc the mirror lacks still brings its original tarballs; the caller checks for
# the files it needs.
debian_source_fetch() {
    local package=$1 version=$2 suites=$3 dest=$4
    local apt_dir=$emberlune_cache_dir/apt-${suites// /+}
    local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    [ -f "$keyring" ] || { echo "debian-source: no Debian archive keyring at $keyring" >&2; return 1; }
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$dest"
    local suite archive
    for suite in $suites; do
        archive=${EMBERLUNE_DEBIAN_MIRROR:-http://deb.debian.org/debian}
        [[ $suite == *-security ]] && archive=${EMBERLUNE_DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
        echo "deb-src [signed-by=$keyring] $archive $suite main"
    done >"$apt_dir/sources.list"
    local apt_options=(
        -o "Dir::Etc::SourceList=$apt_dir/sources.list"
        -o Dir::Etc::SourceParts=/dev/null
        -o "Dir::State::Lists=$apt_dir/lists"
        -o "Dir::Cache=$apt_dir/cache"
        -o APT::Sandbox::User=root
    )
    apt-get "${apt_options[@]}" -qq update ||
        { echo "debian-source: could not read the source index of $suites" >&2; return 1; }
    # apt fails the whole call when one file of the version (a missing .dsc) is not on
    # the mirror, after fetching the others.
    (cd "$dest" && apt-get "${apt_options[@]}" -qq source --download-only "$package${version:+=$version}") ||
        echo "debian-source: apt could not fetch every file of $package ${version:-(newest)}; continuing with what it fetched" >&2
}
