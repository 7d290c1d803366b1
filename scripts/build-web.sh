#!/usr/bin/env bash
# Builds the browser version into build-web/ (or the folder given): the
# static files index.html, page.js, page.css, zorvel-peel.js and
# zorvel-peel.wasm, ready for any static file server, and zorvel-peel.html,
# the same page in one file that opens from the disk. Installs emscripten
# first when it is missing.
# Usage: scripts/build-web.sh [FOLDER] [--crash-test]
#   --crash-test also builds FOLDER/crash-test/, a page whose module crashes
#   on purpose, for the browser tests (scripts/test.sh asks for it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-web
options=()
for argument in "$@"; do
    case $argument in
        --crash-test) options+=(-DZORVEL_WEB_CRASH_TEST=ON) ;;
        -*) echo "usage: scripts/build-web.sh [FOLDER] [--crash-test]" >&2; exit 2 ;;
        *) out=$argument ;;
    esac
done

"$root/scripts/install-deps.sh" emscripten cmake make python3 libtinygltf-dev nlohmann-json3-dev
command -v npm >/dev/null || "$root/scripts/install-deps.sh" npm
# The page's build tools (esbuild, which joins the page's script), pinned in
# web/package-lock.json.
npm ci --prefix "$root/web" --no-audit --no-fund --loglevel=error

# Debian's emscripten finds its JavaScript tools (acorn, for the optimiser)
# only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S "$root/web" -B "$out" -DCMAKE_BUILD_TYPE=Release "${options[@]}" >/dev/null
cmake --build "$out" -j "$(nproc 2>/dev/null || echo 2)"
