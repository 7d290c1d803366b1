"""The page's files, as the web build leaves them in its folder, by name:
what a web server serves of that folder, and all it serves
(scripts/lib/serveWeb.py). The folder holds the build's own files as well
(CMakeCache.txt with the build machine's paths, the crash-test page, ...),
which are no business of a visitor.

web/assemblePage.py writes the page, its script, its style and the one-file
page under these names; the module and its WebAssembly are the link's
(web/CMakeLists.txt names them zorvel-peel), which assemblePage.py checks.
"""
PAGE = 'index.html'
SCRIPT = 'page.js'
STYLE = 'page.css'
MODULE = 'zorvel-peel.js'
WEBASSEMBLY = 'zorvel-peel.wasm'
ONE_FILE_PAGE = 'zorvel-peel.html'

# Each with the type a server sends it as.
SERVED = {
    PAGE: 'text/html; charset=utf-8',
    SCRIPT: 'text/javascript; charset=utf-8',
    STYLE: 'text/css; charset=utf-8',
    MODULE: 'text/javascript; charset=utf-8',
    WEBASSEMBLY: 'application/wasm',
    ONE_FILE_PAGE: 'text/html; charset=utf-8',
}
