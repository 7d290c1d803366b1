#!/usr/bin/env bash
# Builds the browser version into build-web/ (or the folder given) and serves
# it on 127.0.0.1 with Python's static file server, on the port asked for or,
# when another program has it, the next free one; prints the address it
# serves. Ctrl-C stops it.
# Usage: scripts/run-web.sh [PORT] [FOLDER]   (default 8000 and build-web)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-8000}
out=${2:-$root/build-web}

"$root/scripts/build-web.sh" "$out"
echo
exec python3 "$root/scripts/lib/serveWeb.py" "$port" "$out"
