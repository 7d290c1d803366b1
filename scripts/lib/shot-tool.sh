# Sourced by the scripts that draw pictures with the shot tool (gallery.sh,
# animation.sh): finds or builds zorvel-peel-shot.
#
#   shot=$(shot_tool "${1:-}" NAME)
#
# With a path, checks that it is an executable; without one, installs what the
# build needs when missing and builds the tool where the run command builds
# the viewer (scripts/lib/build-programs.sh). NAME prefixes the error message.
shot_tool() {
    local shot=$1 name=$2
    local root build
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    if [ -z "$shot" ]; then
        # shellcheck source=build-programs.sh
        source "$root/scripts/lib/build-programs.sh"
        "$root/scripts/install-deps.sh" "${program_build_packages[@]}" libgl1-mesa-dri >&2
        build=$(build_programs zorvel-peel-shot) ||
            { echo "$name: the build of zorvel-peel-shot failed" >&2; return 1; }
        shot=$build/tools/shot/zorvel-peel-shot
    fi
    [ -x "$shot" ] || { echo "$name: no zorvel-peel-shot at '$shot'" >&2; return 1; }
    echo "$shot"
}
