#!/usr/bin/env python3
"""Writes the files that make the page an app and let other pages hold it,
beside the page's files in OUT_DIR (after assemblePage.py and the module's
link):
  zorvel-peel-element.js  the <zorvel-peel> element (ELEMENT_SCRIPT, as built);
  manifest.json and its icons (page/manifest.json, page/icon-192.png and
                          page/icon-512.png, which scripts/icon.sh draws);
  oembed.json             the oEmbed description: a frame of the page at
                          ADDRESS, the address it is served at;
  service-worker.js       page/serviceWorker.js with the names of the files
                          it keeps and a hash of their bytes, so that each
                          build of the page is a worker of its own.

Usage: appFiles.py PAGE_DIR ELEMENT_SCRIPT OUT_DIR ADDRESS
"""
import hashlib
import json
import os
import shutil
import sys

import pageFiles

FRAME = (640, 480)  # the share dialog's snippet's size too (page/share.js)


def write(path, data):
    temporary = path + '.new'
    with open(temporary, 'wb') as f:
        f.write(data)
    os.replace(temporary, path)


def copy(source, target):
    temporary = target + '.new'
    shutil.copyfile(source, temporary)
    os.replace(temporary, target)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__.strip().splitlines()[-1])
    page_dir, element, out_dir, address = sys.argv[1:]
    if not address.endswith('/'):
        address += '/'
    copy(element, os.path.join(out_dir, pageFiles.ELEMENT))
    for name in (pageFiles.MANIFEST,) + pageFiles.ICONS:
        copy(os.path.join(page_dir, name), os.path.join(out_dir, name))

    frame = (f'<iframe src="{address}{pageFiles.PAGE}#embed=1" width="{FRAME[0]}" height="{FRAME[1]}" '
             'title="Zorvel Peel: the peeled fruit, turned and zoomed with the pointer" '
             'allow="fullscreen; clipboard-write" style="border: 0; max-width: 100%"></iframe>')
    oembed = {'version': '1.0', 'type': 'rich', 'title': 'Zorvel Peel', 'provider_name': 'Zorvel Peel',
              'provider_url': address, 'html': frame, 'width': FRAME[0], 'height': FRAME[1],
              'thumbnail_url': address + pageFiles.ICONS[1], 'thumbnail_width': 512, 'thumbnail_height': 512}
    write(os.path.join(out_dir, pageFiles.OEMBED), (json.dumps(oembed, indent=2) + '\n').encode('utf-8'))

    build = hashlib.sha256()
    for name in pageFiles.KEPT:
        with open(os.path.join(out_dir, name), 'rb') as f:
            build.update(name.encode('utf-8') + b'\0' + hashlib.sha256(f.read()).digest())
    with open(os.path.join(page_dir, 'serviceWorker.js'), encoding='utf-8') as f:
        worker = f.read()
    for old, new in (("'BUILD'", json.dumps(build.hexdigest()[:16])), ('FILES', json.dumps(list(pageFiles.KEPT)))):
        if worker.count(old) != 1:
            sys.exit(f'appFiles.py: page/serviceWorker.js must contain {old} exactly once')
        worker = worker.replace(old, new)
    write(os.path.join(out_dir, pageFiles.SERVICE_WORKER), worker.encode('utf-8'))


if __name__ == '__main__':
    main()
