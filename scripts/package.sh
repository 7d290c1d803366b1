#!/usr/bin/env bash
# Makes the Debian package of Zorvel Peel, zorvel-peel_VERSION_ARCH.deb:
# the viewer and both tools in /usr/bin, their manual pages, the menu entry
# with the fruit's icon, the AppStream description, the one-file web page in
# /usr/share/zorvel-peel/, and the copyright and changelog in
# /usr/share/doc/zorvel-peel/.
#
#   scripts/package.sh [FOLDER]
#
# 1. Installs what the builds and the packaging need (apt-get, as root or
#    through sudo), when it is missing.
# 2. Builds the programs in build-programs/ (scripts/lib/build-programs.sh;
#    ZORVEL_BUILD_DIR names another, configured folder, which is built as it
#    stands) and the web page in build-web/ (scripts/build-web.sh). Both are
#    brought up to date: when they are, this takes seconds.
# 3. Installs the build's files (cmake/Install.cmake, stripped) with the page
#    and the documents into a folder of its own, works out the dependencies
#    from the binaries with dpkg-shlibdeps, and writes the package into
#    FOLDER (default: build-package/ at the top of the repository, where it
#    takes the place of any zorvel-peel_*.deb made before, so that
#    build-package/zorvel-peel_*.deb names the newest alone).
#
# The package's version is the project's (CMakeLists.txt) with the Debian
# revision below. Prints the package's path on standard output, everything
# else on standard error.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
default_out=$root/build-package
out=${1:-$default_out}
case $out in
    -*) echo "usage: scripts/package.sh [FOLDER]" >&2; exit 2 ;;
esac

name=zorvel-peel
# The Debian revision: the packaging's own number, counted up when the
# package changes and the programs do not; back to 1 with a new version.
revision=1
maintainer='Zorvel Peel developers <zorvel-peel@zorvelpeel.invalid>'

say() { printf 'package: %s\n' "$*" >&2; }
die() { say "error: $*"; exit 1; }

# --- 1. Packages -------------------------------------------------------------------
# shellcheck source=SCRIPTDIR/lib/build-programs.sh
source "$root/scripts/lib/build-programs.sh"
"$root/scripts/install-deps.sh" "${program_build_packages[@]}" dpkg-dev >&2

# --- 2. The programs and the page --------------------------------------------------
build=$(build_programs zorvel-peel zorvel-peel-shot zorvel-peel-export) ||
    die "the build of the viewer and its tools failed"
"$root/scripts/build-web.sh" "$root/build-web" >&2 || die "the build of the web page failed"
page=$root/build-web/zorvel-peel.html
[ -f "$page" ] || die "the web build did not produce $page"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ "$version" =~ ^[0-9]+(\.[0-9]+)*$ ]] || die "no project version in $build/CMakeCache.txt"
package_version=$version-$revision
architecture=$(dpkg --print-architecture)

# --- 3. The package's tree -----------------------------------------------------------
# WORK/debian/zorvel-peel/ is where dpkg-shlibdeps expects the binaries of
# the package zorvel-peel of WORK/debian/control.
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d "$out/.package.XXXXXX")
trap 'rm -rf "$work"' EXIT
tree=$work/debian/$name
mkdir -p "$tree"

DESTDIR=$tree cmake --install "$build" --prefix /usr >/dev/null ||
    die "cmake --install of $build failed"
for program in zorvel-peel zorvel-peel-shot zorvel-peel-export; do
    [ -x "$tree/usr/bin/$program" ] || die "$build installs no $program"
done
# No symbols or debugging data, nor the compiler's notes, as Debian strips.
strip --remove-section=.comment --remove-section=.note "$tree"/usr/bin/*
gzip -9n "$tree"/usr/share/man/man1/*.1
install -D -m 644 "$page" "$tree/usr/share/$name/zorvel-peel.html"

# The date of the last commit, so that the same source packs the same way;
# the time now outside a git checkout.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}
docs=$tree/usr/share/doc/$name
install -D -m 644 "$root/packaging/copyright" "$docs/copyright"
cat >"$docs/changelog.Debian" <<EOF
$name ($package_version) unstable; urgency=medium

  * Zorvel Peel $version, packaged by scripts/package.sh.

 -- $maintainer  $(date -u -R -d "@$SOURCE_DATE_EPOCH")
EOF
gzip -9n "$docs/changelog.Debian"

# dpkg-deb takes owners and modes as they are: root's, and the usual modes.
find "$tree" -type d -exec chmod 0755 {} +
find "$tree" -type f -exec chmod 0644 {} +
chmod 0755 "$tree"/usr/bin/*

# The libraries the binaries link, as package dependencies. dpkg-shlibdeps
# knows the package's tree by its DEBIAN folder.
mkdir "$tree/DEBIAN"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$name" "$name" >"$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O "debian/$name"/usr/bin/*) ||
    die "dpkg-shlibdeps failed"
depends=${depends#shlibs:Depends=}

cat >"$tree/DEBIAN/control" <<EOF
Package: $name
Version: $package_version
Architecture: $architecture
Maintainer: $maintainer
Installed-Size: $(du -k -s --apparent-size --exclude=DEBIAN "$tree" | cut -f 1)
Depends: $depends
Section: graphics
Priority: optional
Description: 3-D viewer of a fruit whose rind is peeled in one spiral strip
 Zorvel Peel shows a fruit under a thick rind that is cut as one continuous
 strip, winding from the top to the bottom. The turns you peel stand on the
 cone that touches the fruit where peeling stopped; under the rind the fruit
 body shows, cut into eight segments. One window, driven by the keyboard:
 peel, change the shape and the mesh, spin, outlines, shading and lights.
 .
 zorvel-peel-shot draws the viewer's picture after a run of keys into a PNG
 file, without a display; zorvel-peel-export writes the mesh as OBJ, PLY or
 glTF, or as solids to print, STL or 3MF.
 /usr/share/zorvel-peel/zorvel-peel.html is the viewer as one web page that
 opens from the disk in a browser.
EOF
(cd "$tree" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$tree/DEBIAN/md5sums"
chmod 0644 "$tree/DEBIAN/control" "$tree/DEBIAN/md5sums"
find "$tree" -exec touch --no-dereference -d "@$SOURCE_DATE_EPOCH" {} +

deb=$out/${name}_${package_version}_${architecture}.deb
if [ -d "$default_out" ] && [ "$out" = "$(cd "$default_out" && pwd)" ]; then
    rm -f "$out/${name}"_*.deb
fi
dpkg-deb --root-owner-group -Zxz --build "$tree" "$deb" >/dev/null || die "dpkg-deb failed"
say "wrote $deb"
echo "$deb"
