#!/usr/bin/env bash
# Builds the browser version into build-web/ (or the folder given) and serves
# its page on 127.0.0.1 (scripts/lib/serveWeb.py: the page's own files and
# nothing else of the build folder), on the port asked for or, when another
# program has it, the next free one (0: any free port); prints the address it
# serves. Ctrl-C stops it.
# Usage: scripts/run-web.sh [PORT] [FOLDER]   (default 8000 and build-web)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-8000}
out=${2:-$root/build-web}

# A port that cannot be served is refused before the build.
python3 "$root/scripts/lib/serveWeb.py" --check-port "$port"
"$root/scripts/build-web.sh" "$out"
echo
exec python3 "$root/scripts/lib/serveWeb.py" "$port" "$out"
