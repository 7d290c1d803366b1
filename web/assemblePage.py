#!/usr/bin/env python3
"""Writes the page's files around a built module.

Into OUT_DIR: index.html with the fruit's icon inside it (as a data: address,
so that the browser asks the server for no icon file), page.js (SCRIPT, the
page's parts as the build has joined them) and page.css.
Given the one-file build of the module (emscripten's -sSINGLE_FILE, the
WebAssembly inside the JavaScript), also zorvel-peel.html: the same page with
its style, its script and the module inside it, which opens from the disk
with no server and needs no network. page.js finds the module there, in a
<script type="text/plain" id="viewer-code">, and runs it when it starts the
viewer.

Usage: assemblePage.py PAGE_DIR SCRIPT OUT_DIR [ONE_FILE_MODULE.js]
"""
import base64
import os
import re
import sys

import pageFiles


def read(path, mode='r'):
    with open(path, mode, **({} if 'b' in mode else {'encoding': 'utf-8'})) as f:
        return f.read()


def write(path, text):
    temporary = path + '.new'
    with open(temporary, 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(temporary, path)


def replace_once(text, old, new, what):
    if text.count(old) != 1:
        sys.exit(f'assemblePage.py: index.html must contain {old!r} exactly once ({what})')
    return text.replace(old, new)


def inline_safe(text, name, closing):
    """Text can sit inside an element of the page as it is: nothing in it ends
    the element early or changes how the HTML parser reads a script."""
    for marker in (closing, '<!--', '<script'):
        if re.search(re.escape(marker), text, re.IGNORECASE):
            sys.exit(f'assemblePage.py: {name} contains {marker!r}; it cannot be put inside the page')
    return text


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__.strip().splitlines()[-1])
    page_dir, script_path, out_dir = sys.argv[1], sys.argv[2], sys.argv[3]
    html = read(os.path.join(page_dir, pageFiles.PAGE))
    script = read(script_path)
    style = read(os.path.join(page_dir, pageFiles.STYLE))
    icon = base64.b64encode(read(os.path.join(page_dir, 'icon.png'), 'rb')).decode('ascii')

    html = replace_once(html, 'href="icon.png"', f'href="data:image/png;base64,{icon}"', 'the icon')
    os.makedirs(out_dir, exist_ok=True)
    write(os.path.join(out_dir, pageFiles.PAGE), html)
    write(os.path.join(out_dir, pageFiles.SCRIPT), script)
    write(os.path.join(out_dir, pageFiles.STYLE), style)
    if len(sys.argv) == 4:
        return
    if os.path.basename(sys.argv[4]) != pageFiles.MODULE:
        sys.exit(f'assemblePage.py: the module is {os.path.basename(sys.argv[4])}, '
                 f'not {pageFiles.MODULE} as web/pageFiles.py names it')

    module = read(sys.argv[4])
    # The one-file page is the page as it was: no app to install, no other
    # files named beside it (appFiles.py writes them for the served page).
    for link in ('<link rel="manifest" href="manifest.json">\n',
                 '<link rel="apple-touch-icon" href="icon-192.png">\n',
                 '<link rel="alternate" type="application/json+oembed" href="oembed.json" title="Zorvel Peel">\n'):
        html = replace_once(html, link, '', 'a served file named in the head')
    one_file = replace_once(html, '<link rel="stylesheet" href="page.css">',
                            '<style>\n' + inline_safe(style, 'page.css', '</style') + '</style>',
                            'the style sheet')
    one_file = replace_once(
        one_file, '<script src="page.js"></script>',
        '<script type="text/plain" id="viewer-code">' +
        inline_safe(module, 'the module', '</script') + '</script>\n<script>\n' +
        inline_safe(script, 'page.js', '</script') + '</script>',
        'the script')
    path = os.path.join(out_dir, pageFiles.ONE_FILE_PAGE)
    write(path, one_file)
    print(f'{path}: {len(one_file.encode("utf-8")):,} bytes, the whole page in one file')


if __name__ == '__main__':
    main()
