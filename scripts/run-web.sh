#!/usr/bin/env bash
# Builds the browser version into build-web/ and serves it on 127.0.0.1 with
# Python's static file server, printing the address; Ctrl-C stops it.
# Usage: scripts/run-web.sh [PORT]   (default 8000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-8000}

"$root/scripts/build-web.sh" "$root/build-web"
echo
echo "Open http://127.0.0.1:$port/ in a browser with WebGL 2; Ctrl-C stops the server."
echo "A view can be opened by its keys, e.g. http://127.0.0.1:$port/#keys=u*8%20%3CDown%3E*20%20s*6"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$root/build-web"
