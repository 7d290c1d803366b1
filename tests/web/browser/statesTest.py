#!/usr/bin/env python3
"""The page draws what the native viewer draws, state after state.

One page in the desktop window receives real key events (a click on the
canvas, then keys typed); after each group of keys its canvas, at the size
the page's layout gives it, is compared with the native offscreen shot of all
the keys so far at that size. The states: start-up, eight turns peeled and
tilted, outlines with quad strips, outlines with triangle strips, flat
shading, the flip pattern, the centre light, one light off, and every turn
peeled with the cone's tip in view (a flatter fruit, lowered). The later
states first undo the one before, so that each picture shows one feature.

Some of these changes touch fewer pixels than the 1 % allowed, so each
picture must also be nearer to the shot of its own state than to the shot of
the state before: a key the page ignored, or drew wrongly, shows there.

In the tilted state with eight turns peeled, no pinhole of the page's
picture, in the window's view, is a crack in the outer rind (pinhole_count, named by the
environment's ZORVEL_PINHOLE_COUNT, follows each through the mesh; see
tests/tools/shot/pinholeTest.sh).

Usage: statesTest.py BUILD_WEB_DIR SHOT_TOOL SCENE_PROGRAM
"""
import os
import shutil
import subprocess
import sys
import unittest

import harness

STATES = [
    ('start-up', ''),
    ('eight turns peeled and tilted', 'u*8 <Down>*20 s*6'),
    ('outlines, quad strips', 'p'),
    ('outlines, triangle strips', 'q'),
    ('flat shading', 'q p f'),
    ('flip pattern', 'f b'),
    ('centre light', 'b l'),
    ('light 0 off', 'l 1'),
    ('every turn peeled, the tip in view', '1 r y*20 u*16 m*24'),
]


class StatesTest(unittest.TestCase):
    def test_canvas_equals_native_shot_after_real_keys(self):
        web_dir, shot_tool, _ = harness.arguments()
        work = harness.work_dir()
        self.addCleanup(shutil.rmtree, work, True)
        with harness.served(web_dir) as url, harness.chromium() as driver:
            # The window's view, as the pinhole count's rays are cast through it.
            harness.open_page(driver, url + '#view=window')
            self.assertEqual(harness.message(driver), '')
            size = harness.canvas_size(driver)
            print(f'canvas {size[0]}x{size[1]}', flush=True)
            so_far = ''
            previous = None
            for index, (name, keys) in enumerate(STATES):
                with self.subTest(state=name):
                    so_far = (so_far + ' ' + keys).strip()
                    if keys:
                        harness.press(driver, keys)
                    page = os.path.join(work, f'{index}-page.png')
                    native = os.path.join(work, f'{index}-native.png')
                    harness.canvas_shot(driver, page)
                    harness.native_shot(shot_tool, so_far, native, size, ('--view', 'window'))
                    fraction = harness.differing_fraction(page, native)
                    print(f'{name} (keys "{so_far}"): {100 * fraction:.3f} % of pixels differ', flush=True)
                    self.assertLessEqual(fraction, harness.MAX_DIFFERING)
                    if previous:
                        self.assertLess(fraction, harness.differing_fraction(page, previous),
                                        'the page is nearer to the state before')
                    previous = native
                    if name == 'eight turns peeled and tilted':
                        counts = subprocess.run([os.environ['ZORVEL_PINHOLE_COUNT'], so_far, page, '--list'],
                                                capture_output=True, text=True, check=True).stdout
                        print(f'{name}: {counts.splitlines()[-1]}', flush=True)
                        self.assertTrue(counts.rstrip().endswith(' cracks 0'), counts)


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0]])
