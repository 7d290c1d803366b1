#!/usr/bin/env bash
# Installs the Debian packages given as arguments that are not installed yet,
# as root or through sudo. Does nothing when all are present.
set -euo pipefail

missing=()
for package in "$@"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "missing packages: ${missing[*]} (run as root or install sudo)" >&2
    exit 1
fi
echo "installing: ${missing[*]}"
# Another apt run (the test command installs some packages in the background)
# is waited for rather than failed on.
wait_for_lock=(-o DPkg::Lock::Timeout=900)
"${as_root[@]}" apt-get "${wait_for_lock[@]}" update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get "${wait_for_lock[@]}" install -y -qq \
    --no-install-recommends "${missing[@]}" >/dev/null
