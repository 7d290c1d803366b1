#!/usr/bin/env bash
# The Debian package as Debian's own tools see it:
#   - lintian reports no error, and every warning it still gives is named in
#     the README's "Install" section, which says why it stays;
#   - the menu entry passes desktop-file-validate, names the viewer as its
#     command and an icon that the package holds at every size it ships;
#   - the AppStream file passes appstreamcli validate, alone and with the
#     tree around it (its desktop entry found by its id), without the
#     network;
#   - the manual pages are compressed, and the version in the package's name,
#     its control file and its changelog are one.
#
# Usage: bash checkTest.sh path/to/zorvel-peel_VERSION_ARCH.deb
# Needs lintian, desktop-file-utils and appstream (scripts/test.sh installs them).
set -u
deb=${1:-}
readme="$(cd "$(dirname "$0")/../.." && pwd)/README.md"
fail() { echo "[packageCheck] FAIL: $*" >&2; exit 1; }
ok() { echo "[packageCheck] ok: $*" >&2; }
[ -f "$deb" ] || fail "usage: $0 path/to/package.deb"
for tool in lintian desktop-file-validate appstreamcli dpkg-deb; do
    command -v "$tool" >/dev/null || fail "'$tool' is not installed"
done
work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-package-check.XXXXXX") || fail "no work directory"
trap 'rm -rf "$work"' EXIT

# --- lintian: no error; the warnings left are the README's
lintian --fail-on error "$deb" >"$work/lintian" 2>"$work/lintian.err"
status=$?
cat "$work/lintian" >&2
[ "$status" -eq 0 ] || fail "lintian (status $status): $(grep -v 'root privileges' "$work/lintian.err")"
install_section=$(sed -n '/^## Install$/,/^## /p' "$readme")
[ -n "$install_section" ] || fail "no section \"Install\" in $readme"
for tag in $(sed -n 's/^W: [^:]*: \([a-z0-9-]*\).*/\1/p' "$work/lintian" | sort -u); do
    grep -q -- "\`$tag\`" <<<"$install_section" ||
        fail "lintian warns $tag, and the README's \"Install\" does not say why it stays"
done
ok "lintian: no error; warnings: $(sed -n 's/^W: [^:]*: \([a-z0-9-]*\).*/\1/p' "$work/lintian" | sort -u | tr '\n' ' ')"

# --- the files themselves
root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x $deb"
desktop=$(find "$root/usr/share/applications" -name '*.desktop' 2>/dev/null)
[ "$(wc -w <<<"$desktop")" -eq 1 ] || fail "expected one menu entry in usr/share/applications, found: $desktop"
desktop-file-validate "$desktop" >"$work/desktop" 2>&1 || fail "desktop-file-validate: $(cat "$work/desktop")"
[ ! -s "$work/desktop" ] || fail "desktop-file-validate has remarks: $(cat "$work/desktop")"
[ "$(sed -n 's/^Exec=//p' "$desktop")" = zorvel-peel ] || fail "the menu entry does not start zorvel-peel: $(grep ^Exec= "$desktop")"
icon=$(sed -n 's/^Icon=//p' "$desktop")
sizes=$(cd "$root/usr/share/icons/hicolor" 2>/dev/null && ls -d -- */apps/"$icon.png" 2>/dev/null | cut -d / -f 1 | sort -n | tr '\n' ' ')
for size in 16x16 32x32 48x48 64x64 128x128 256x256; do
    file=$root/usr/share/icons/hicolor/$size/apps/$icon.png
    [ -f "$file" ] || fail "no $size icon '$icon' (the package has: $sizes)"
    [ "$(/usr/bin/identify -format '%m %wx%h' "$file" 2>&1)" = "PNG $size" ] ||
        fail "$file is not a PNG of $size: $(/usr/bin/identify "$file" 2>&1)"
done
ok "desktop-file-validate; Exec=zorvel-peel, Icon=$icon at $sizes"

metainfo=$(find "$root/usr/share/metainfo" -name '*.metainfo.xml' 2>/dev/null)
[ "$(wc -w <<<"$metainfo")" -eq 1 ] || fail "expected one AppStream file in usr/share/metainfo, found: $metainfo"
id=$(basename "$metainfo" .metainfo.xml)
[ "$(basename "$desktop")" = "$id.desktop" ] || fail "the menu entry $(basename "$desktop") is not named after the AppStream id $id"
appstreamcli validate --no-net "$metainfo" >"$work/appstream" 2>&1 || fail "appstreamcli validate: $(cat "$work/appstream")"
appstreamcli validate-tree --no-net "$root" >"$work/appstream-tree" 2>&1 ||
    fail "appstreamcli validate-tree: $(cat "$work/appstream-tree")"
for element in summary description screenshot "launchable type=\"desktop-id\">$id.desktop"; do
    grep -q "<$element" "$metainfo" || fail "the AppStream file has no <$element>"
done
ok "appstreamcli validate and validate-tree ($(tail -n 1 "$work/appstream"))"

# --- manual pages compressed; one version throughout
for program in zorvel-peel zorvel-peel-shot zorvel-peel-export; do
    [ -x "$root/usr/bin/$program" ] || fail "no usr/bin/$program"
    gzip -t "$root/usr/share/man/man1/$program.1.gz" 2>/dev/null || fail "no compressed manual page for $program"
done
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "zorvel-peel_${version}_$(dpkg-deb -f "$deb" Architecture).deb" ] ||
    fail "the file's name $(basename "$deb") does not carry version $version"
changelog=$(zcat "$root/usr/share/doc/zorvel-peel/changelog.Debian.gz" | head -n 1)
[[ "$changelog" == "zorvel-peel ($version) "* ]] || fail "the changelog starts '$changelog', not version $version"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$root/usr/share/doc/zorvel-peel/copyright" || fail "the copyright file is not machine-readable"
ok "version $version in the name, the control file and the changelog; manual pages compressed"
