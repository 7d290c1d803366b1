#!/usr/bin/env bash
# The Debian package on this machine, as a user has it: installed with
# apt-get install ./zorvel-peel_....deb, used, and removed again.
#   - the installed zorvel-peel-shot and zorvel-peel-export, found on the
#     PATH, give a picture and a GLB equal byte for byte to the build's for
#     the same keys, and report the package's version;
#   - man zorvel-peel shows the viewer's page with that version; the tools'
#     pages are found too, and the page in /usr/share/zorvel-peel/ is the
#     web build's;
#   - the viewer, started as its menu entry starts it, opens its window under
#     Xvfb, draws, and ends on Escape with its status 1;
#   - apt-get remove leaves nothing of the package behind: none of its files,
#     no folder of its own, no trace in dpkg's database.
#
# It installs a system package, so it runs as root (or through sudo), and it
# refuses to start when zorvel-peel is installed already: that one is the
# user's, not the test's. However the test ends, a package it installed is
# removed again.
#
# Usage: bash roundTripTest.sh path/to/zorvel-peel_VERSION_ARCH.deb BUILD_DIR
# BUILD_DIR is the build whose programs the package holds (its tools are the
# reference); the web page is compared with build-web/zorvel-peel.html.

source "$(dirname "$0")/../e2e/lib.sh"
repo=$(cd "$(dirname "$0")/../.." && pwd)
deb=${1:-}
build=${2:-}
package=zorvel-peel
[ -f "$deb" ] && [ -d "$build" ] || e2e_fail "usage: $0 path/to/package.deb BUILD_DIR"
deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")
shot_built=$build/tools/shot/zorvel-peel-shot
export_built=$build/tools/export/zorvel-peel-export
[ -x "$shot_built" ] && [ -x "$export_built" ] || e2e_fail "no tools in $build"

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif sudo -n true 2>/dev/null; then
    as_root=(sudo -n)
else
    e2e_fail "installing a package needs root (or sudo without a password)"
fi
installed_state() { dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | tr -d ' '; }
state=$(installed_state)
[ -z "$state" ] || [ "$state" = un ] ||
    e2e_fail "$package is on this machine already (dpkg state '$state'): remove it first, the test installs its own"

# lib.sh's work folder and clean-up (the viewer, Xvfb); the viewer it
# starts is the installed one, once it is there.
e2e_init "$build/zorvel-peel"
installed_by_test=0
remove_package() {
    [ "$installed_by_test" -eq 1 ] || return 0
    installed_by_test=0
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get remove -y -qq "$package" >/dev/null 2>&1 ||
        "${as_root[@]}" dpkg --remove "$package" >/dev/null 2>&1 || true
}
clean_up() {
    local status=$?
    remove_package
    (exit "$status")
    e2e_cleanup
    exit "$status"
}
trap clean_up EXIT

# --- Install
installed_by_test=1
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "$deb" \
    >"$E2E_DIR/apt-install" 2>&1 || e2e_fail "apt-get install $deb: $(tail -n 20 "$E2E_DIR/apt-install")"
[ "$(installed_state)" = ii ] || e2e_fail "after apt-get install, dpkg says '$(installed_state)'"
mapfile -t files < <(dpkg-query -L "$package")
version=$(dpkg-query -W -f='${Version}' "$package")
e2e_log "installed $package $version (${#files[@]} paths)"

# Found on the PATH, as a shell finds them; /usr/bin first, so that a copy
# installed by hand in /usr/local is not taken for the package's.
path=/usr/bin:/bin
where() { PATH=$path command -v "$1"; }
for program in zorvel-peel zorvel-peel-shot zorvel-peel-export; do
    [ "$(where "$program")" = "/usr/bin/$program" ] || e2e_fail "$program is not /usr/bin/$program on the PATH"
done
# --- The tools from the PATH against the build's
keys='u*5 <Down>*12 s*3'
(cd "$E2E_DIR" && PATH=$path zorvel-peel-shot --keys "$keys" --size 160x120 --output installed.png) ||
    e2e_fail "the installed zorvel-peel-shot failed"
"$shot_built" --keys "$keys" --size 160x120 --output "$E2E_DIR/built.png" || e2e_fail "$shot_built failed"
cmp -s "$E2E_DIR/installed.png" "$E2E_DIR/built.png" || e2e_fail "the installed shot tool's picture differs from the build's"
(cd "$E2E_DIR" && PATH=$path zorvel-peel-export --keys "$keys" --output installed.glb 2>/dev/null) ||
    e2e_fail "the installed zorvel-peel-export failed"
"$export_built" --keys "$keys" --output "$E2E_DIR/built.glb" 2>/dev/null || e2e_fail "$export_built failed"
cmp -s "$E2E_DIR/installed.glb" "$E2E_DIR/built.glb" || e2e_fail "the installed export tool's GLB differs from the build's"
for program in zorvel-peel-shot zorvel-peel-export; do
    [ "$(PATH=$path "$program" --version)" = "$program ${version%-*}" ] ||
        e2e_fail "$program --version says '$(PATH=$path "$program" --version)', the package is $version"
done
e2e_log "shot and export from the PATH: the build's picture and GLB; --version ${version%-*}"

# --- Manual pages and the web page
page=$(MANPAGER=cat MANWIDTH=80 man zorvel-peel 2>"$E2E_DIR/man.err") || e2e_fail "man zorvel-peel: $(cat "$E2E_DIR/man.err")"
[ "$(man -w zorvel-peel)" = /usr/share/man/man1/zorvel-peel.1.gz ] || e2e_fail "man zorvel-peel finds $(man -w zorvel-peel)"
grep -q '^ *zorvel-peel - a fruit whose rind is peeled' <<<"$page" || e2e_fail "man zorvel-peel shows no NAME line: $(head -n 5 <<<"$page")"
grep -q "Zorvel Peel ${version%-*}" <<<"$page" || e2e_fail "man zorvel-peel does not show version ${version%-*}"
for program in zorvel-peel-shot zorvel-peel-export; do
    [ "$(man -w "$program")" = "/usr/share/man/man1/$program.1.gz" ] || e2e_fail "man $program finds $(man -w "$program")"
done
cmp -s /usr/share/zorvel-peel/zorvel-peel.html "$repo/build-web/zorvel-peel.html" ||
    e2e_fail "/usr/share/zorvel-peel/zorvel-peel.html is not the web build's page"
e2e_log "man zorvel-peel (version ${version%-*}), the tools' pages, the web page"

# --- The viewer as the menu entry starts it
desktop=$(printf '%s\n' "${files[@]}" | grep '^/usr/share/applications/.*\.desktop$')
[ -f "$desktop" ] || e2e_fail "no menu entry among the package's files"
E2E_BIN=$(where "$(sed -n 's/^Exec=//p' "$desktop")")
[ "$E2E_BIN" = /usr/bin/zorvel-peel ] || e2e_fail "$desktop starts '$(grep '^Exec=' "$desktop")', not the viewer"
e2e_start_xvfb
e2e_start_viewer
e2e_key_last Escape
e2e_wait_exit 20
[ "$VIEWER_STATUS" = 1 ] || e2e_fail "the installed viewer ended with status $VIEWER_STATUS after Escape, not 1"
e2e_log "the installed viewer drew its window and ended on Escape (status 1)"

# --- Removal
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get remove -y -qq "$package" >"$E2E_DIR/apt-remove" 2>&1 ||
    e2e_fail "apt-get remove $package: $(cat "$E2E_DIR/apt-remove")"
installed_by_test=0
[ -z "$(installed_state)" ] || [ "$(installed_state)" = un ] ||
    e2e_fail "after apt-get remove, dpkg still knows $package as '$(installed_state)'"
left=()
for file in "${files[@]}"; do
    if [ -d "$file" ] && [ ! -L "$file" ]; then
        # A folder may stay when another package has it too, or when it
        # holds others' files; an empty one of its own may not.
        dpkg-query -S "$file" >/dev/null 2>&1 || [ -n "$(ls -A "$file")" ] || left+=("$file/")
    elif [ -e "$file" ] || [ -L "$file" ]; then
        left+=("$file")
    fi
done
[ ${#left[@]} -eq 0 ] || e2e_fail "left after apt-get remove: ${left[*]}"
compgen -G "/var/lib/dpkg/info/$package.*" >/dev/null && e2e_fail "dpkg keeps $(ls /var/lib/dpkg/info/$package.*)"
e2e_log "apt-get remove: nothing of $package is left"
e2e_pass
