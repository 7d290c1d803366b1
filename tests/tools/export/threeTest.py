"""three.js, the loader most web pages use, loads the export tool's GLB in
headless Chromium: the loaded scene's bounding box is the mesh's bounds read
from the OBJ of the same keys, moved to the model's height; the loader makes
four meshes with the surfaces' materials and one set of line segments; and a
picture of the model is not empty and shows the orange of the rind.

three.js comes from npm, pinned in package-lock.json beside this file
(scripts/test.sh runs "npm ci" there); Chromium and selenium as for the
browser tests, whose helpers (tests/web/browser/harness.py) serve the page and
drive the browser.

Usage: python3 threeTest.py path/to/zorvel-peel-export [--picture PATH]
       (--picture also saves the rendered picture, as in the README)
"""
import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / 'web' / 'browser'))
import harness  # noqa: E402

# Eight turns peeled, the model three steps of 0.1 lower.
KEYS = 'u*8 m*3'
LIFT = 0.3
SURFACES = ['outer_rind', 'inner_rind', 'cut_edges', 'fruit_body']


def fail(message):
    print(f'[threeTest] FAIL: {message}', file=sys.stderr)
    sys.exit(1)


def export(tool, output):
    result = subprocess.run([tool, '--keys', KEYS, '--output', output],
                            capture_output=True, text=True)
    if result.returncode != 0:
        fail(f'export to {output} failed: {result.stderr}')


def obj_bounds(path):
    """The lowest and highest corner of the OBJ's faces, per axis."""
    positions, used = [], set()
    with open(path) as obj:
        for line in obj:
            fields = line.split()
            if fields and fields[0] == 'v':
                positions.append([float(value) for value in fields[1:4]])
            elif fields and fields[0] == 'f':
                used.update(int(corner.split('/')[0]) - 1 for corner in fields[1:])
    corners = [positions[index] for index in used]
    return ([min(c[axis] for c in corners) for axis in range(3)],
            [max(c[axis] for c in corners) for axis in range(3)])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('tool')
    parser.add_argument('--picture')
    args = parser.parse_args()
    three = HERE / 'node_modules' / 'three'
    if not (three / 'build' / 'three.module.js').exists():
        fail(f'three.js is missing: run "npm ci" in {HERE}')

    work = tempfile.mkdtemp(prefix='zorvel-three.')
    try:
        export(args.tool, os.path.join(work, 'mesh.obj'))
        site = os.path.join(work, 'site')
        os.mkdir(site)
        export(args.tool, os.path.join(site, 'model.glb'))
        shutil.copy(HERE / 'threeView.html', os.path.join(site, 'index.html'))
        os.symlink(three, os.path.join(site, 'three'))
        low, high = obj_bounds(os.path.join(work, 'mesh.obj'))

        with harness.served(site) as url, harness.chromium() as driver:
            driver.get(url)
            WebDriverWait(driver, 120).until(lambda d: d.execute_script('return window.result'))
            result = driver.execute_script('return window.result')
            if args.picture and 'error' not in result:
                driver.find_element(By.ID, 'view').screenshot(args.picture)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    if 'error' in result:
        fail(f'the page could not show the model: {result["error"]}')

    expected = [{'type': 'Mesh', 'material': name} for name in SURFACES]
    expected.append({'type': 'LineSegments', 'material': 'fruit_body'})
    if result['objects'] != expected:
        fail(f'three.js made {result["objects"]}, expected {expected}')

    # The scene holds the mesh at the model's height: y lower by the lift.
    want_low = [low[0], low[1] - LIFT, low[2]]
    want_high = [high[0], high[1] - LIFT, high[2]]
    for name, got, want in (('min', result['min'], want_low), ('max', result['max'], want_high)):
        if any(abs(g - w) > 1e-5 for g, w in zip(got, want)):
            fail(f'bounding box {name} {got}, expected {want} (the OBJ\'s, {LIFT} lower)')

    drawn, orange, pixels = result['drawn'], result['orange'], result['pixels']
    if drawn < pixels // 10:
        fail(f'only {drawn} of {pixels} pixels drawn')
    if orange < drawn // 4:
        fail(f'only {orange} of {drawn} drawn pixels are orange')
    print(f'[threeTest] ok: {expected}; bounds {result["min"]} .. {result["max"]}; '
          f'{drawn} of {pixels} pixels drawn, {orange} of them orange', file=sys.stderr)


if __name__ == '__main__':
    main()
