#!/usr/bin/env bash
# Builds the browser version into build-web/ (or the folder given): the
# static files index.html, page.js, page.css, zorvel-peel.js and
# zorvel-peel.wasm, ready for any static file server. Installs emscripten
# first when it is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-web}

"$root/scripts/install-deps.sh" emscripten cmake make python3

# Debian's emscripten finds its JavaScript tools (acorn, for the optimiser)
# only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S "$root/web" -B "$out" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$out" -j "$(nproc 2>/dev/null || echo 2)"
