#!/usr/bin/env python3
"""Makes the README's picture of the page again: docs/web.png, the desktop
page (the browser tests' 1200 x 900 window) in headless Chromium, eight turns peeled and the fruit
tilted, with the panel and the key table beside it.

Usage: scripts/web-picture.py [BUILD_WEB_DIR]   (default build-web/; build it
       first with scripts/build-web.sh; needs what the browser tests need)
"""
import os
import pathlib
import sys
import urllib.parse

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / 'tests' / 'web' / 'browser'))
import harness  # noqa: E402

KEYS = 'u*8 <Down>*20 s*6'


def main():
    web_dir = sys.argv[1] if len(sys.argv) > 1 else str(ROOT / 'build-web')
    if not os.path.isfile(os.path.join(web_dir, 'zorvel-peel.js')):
        sys.exit(f'no page in {web_dir}: build it with scripts/build-web.sh')
    with harness.served(web_dir) as url, harness.chromium() as driver:
        harness.open_page(driver, url + '#keys=' + urllib.parse.quote(KEYS))
        harness.press(driver, '')  # a click: the picture has the focus, as when keys are typed
        driver.save_screenshot(str(ROOT / 'docs' / 'web.png'))
    print('wrote docs/web.png')


if __name__ == '__main__':
    main()
