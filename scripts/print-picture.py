#!/usr/bin/env python3
"""Makes docs/print.png again: the export tool's 3MF for printing of eight
turns peeled, as three.js's 3MF loader shows it (the parts in the colours of
their materials, on a bed of 10 mm squares), in headless Chromium.

It needs the test build's export tool (build/ or ZORVEL_BUILD_DIR) and
three.js from tests/tools/export (npm ci there, as scripts/test.sh does).

Usage: scripts/print-picture.py [OUTPUT]
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / 'tests' / 'web' / 'browser'))
import harness  # noqa: E402

KEYS = 'u*8'


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else str(ROOT / 'docs' / 'print.png')
    build = pathlib.Path(os.environ.get('ZORVEL_BUILD_DIR', ROOT / 'build'))
    tool = build / 'tools' / 'export' / 'zorvel-peel-export'
    three = ROOT / 'tests' / 'tools' / 'export' / 'node_modules' / 'three'
    if not tool.exists():
        sys.exit(f'{tool} is missing: build the export tool first')
    if not (three / 'build' / 'three.module.js').exists():
        sys.exit(f'three.js is missing: run "npm ci" in {three.parents[1]}')
    site = tempfile.mkdtemp(prefix='zorvel-print-picture.')
    try:
        subprocess.run([tool, '--keys', KEYS, '--output', os.path.join(site, 'model.3mf')], check=True)
        shutil.copy(ROOT / 'scripts' / 'lib' / 'printView.html', os.path.join(site, 'index.html'))
        os.symlink(three, os.path.join(site, 'three'))
        with harness.served(site) as url, harness.chromium() as driver:
            driver.get(url)
            WebDriverWait(driver, 120).until(lambda d: d.execute_script('return window.result'))
            result = driver.execute_script('return window.result')
            if 'error' in result:
                sys.exit(f'three.js could not show the model: {result["error"]}')
            driver.find_element(By.ID, 'view').screenshot(output)
            print(f'{output}: {", ".join(result["parts"])}')
    finally:
        shutil.rmtree(site, ignore_errors=True)


if __name__ == '__main__':
    main()
