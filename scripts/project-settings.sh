# Sourced by the release scripts: the project's version and maker, read from
# CMakeLists.txt, where they are set once for the build and the packages alike.
settings_file="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/CMakeLists.txt"
project_version=$(sed -n 's/^project(Emberlune VERSION \([0-9.]*\).*/\1/p' "$settings_file")
maker_name=$(sed -n 's/^set(EMBERLUNE_MAKER_NAME "\(.*\)")$/\1/p' "$settings_file")
maker_url=$(sed -n 's/^set(EMBERLUNE_MAKER_URL "\(.*\)")$/\1/p' "$settings_file")
if [ -z "$project_version" ] || [ -z "$maker_name" ] || [ -z "$maker_url" ]; then
    echo "project-settings: no version, maker name or maker URL in $settings_file" >&2
    exit 1
fi
