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
# web/appFiles.py writes these beside them: the <zorvel-peel> element's
# script, the manifest and icons that make the page an app, the service
# worker that keeps it for offline use, and the oEmbed description.
ELEMENT = 'zorvel-peel-element.js'
MANIFEST = 'manifest.json'
ICONS = ('icon-192.png', 'icon-512.png')
SERVICE_WORKER = 'service-worker.js'
OEMBED = 'oembed.json'
# What the service worker keeps: all that the page needs to start. (Not the
# one-file page: the same again, and it needs no server.)
KEPT = (PAGE, SCRIPT, STYLE, MODULE, WEBASSEMBLY, MANIFEST) + ICONS + (ELEMENT,)

# Each with the type a server sends it as.
SERVED = {
    PAGE: 'text/html; charset=utf-8',
    SCRIPT: 'text/javascript; charset=utf-8',
    STYLE: 'text/css; charset=utf-8',
    MODULE: 'text/javascript; charset=utf-8',
    WEBASSEMBLY: 'application/wasm',
    ONE_FILE_PAGE: 'text/html; charset=utf-8',
    ELEMENT: 'text/javascript; charset=utf-8',
    MANIFEST: 'application/manifest+json',
    ICONS[0]: 'image/png',
    ICONS[1]: 'image/png',
    SERVICE_WORKER: 'text/javascript; charset=utf-8',
    OEMBED: 'application/json; charset=utf-8',
}
