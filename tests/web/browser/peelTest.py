#!/usr/bin/env python3
"""The page's bridge to the peel stopped anywhere: pageSetPeel moves it,
its whole turns recorded as the link's keys (a d that undoes a u leaves no
trace), what the bands do not allow refused in words; the picture equals the
shot tool's --peel; the figures, the cone's outline and the view matrices
read as documented; a typed key gives the viewer's own mesh back.

Usage: peelTest.py BUILD_WEB_DIR SHOT_TOOL SCENE_PROGRAM
"""
import json
import math
import os
import subprocess
import unittest

import harness


class PeelTest(harness.ServedPageTest):
    @classmethod
    def setUpClass(cls):
        cls.web_dir, cls.shot_tool, _ = harness.arguments()
        cls.serve(cls.web_dir)

    def call(self, script):
        return self.driver.execute_script('return ' + script + ';')

    def keys(self):
        return self.call("Module.ccall('pageKeySequence', 'string', [], [])")

    def test_peel_positions_keys_and_refusals(self):
        with harness.frames_held_at_start(self.driver):
            harness.open_page(self.driver, self.url)
        self.assertEqual(self.call('Module._pagePeelColumns()'), 48)
        self.assertEqual(self.call('Module._pageMostPeel()'), 16)
        self.assertEqual(self.call('Module._pageSetPeel(2.5)'), 0)
        self.assertEqual(self.call('Module._pagePeel()'), 2.5)
        self.assertEqual(self.keys(), 'u*2')
        # Back down: the u's taken back, not d's added.
        self.assertEqual(self.call('Module._pageSetPeel(1.25)'), 0)
        self.assertEqual(self.keys(), 'u')
        self.assertEqual(self.call('Module._pageSetPeel(0)'), 0)
        self.assertEqual(self.keys(), '')
        self.assertEqual(self.call('Module._pageSetPeel(16)'), 0)
        self.assertEqual(self.call('Module._pageSetPeel(16.5)'), 1)
        self.assertEqual(self.call("Module.ccall('pagePeelRefusal', 'string', [], [])"),
                         '16 of at most 16 turns: the next turn would pass the equator, '
                         'where the tangent cone becomes a cylinder')
        self.assertEqual(self.call('Module._pagePeel()'), 16)
        self.assertEqual(self.keys(), 'u*16')

        # The picture at 3.5 in the window's view is the shot tool's.
        self.assertEqual(self.call('Module._pageSetPeel(3.5)'), 0)
        self.call('Module._pageSetPicture(0, 1, 0, 0), Module._pageSetView(30, 0, 0), 0')
        page, native = (os.path.join(self.work, name) for name in ('page.png', 'native.png'))
        harness.canvas_shot(self.driver, page)
        width, height = harness.canvas_size(self.driver)
        subprocess.run([self.shot_tool, '--peel', '3.5', '--angles', '30,0', '--size', f'{width}x{height}',
                        '--output', native], check=True)
        fraction = harness.differing_fraction(page, native)
        print(f'page at 3.5 turns against --peel 3.5: {100 * fraction:.3f} % differ', flush=True)
        self.assertLessEqual(fraction, harness.MAX_DIFFERING)

        # Figures, outline and matrices.
        figures = dict(line.split('\t') for line in
                       self.call("Module.ccall('pageGeometryFigures', 'string', [], [])").splitlines())
        self.assertEqual(figures["Cut's latitude"], '17.50 degrees from the top pole')
        self.assertEqual(figures["Cone's half-angle"], '72.50 degrees')
        outline = json.loads(self.call("Module.ccall('pageGeometryOutline', 'string', [], [])"))
        self.assertAlmostEqual(outline['tip'][1], 2 / math.cos(math.radians(17.5)), places=5)
        self.assertAlmostEqual(math.hypot(outline['cut'][0], outline['cut'][2]), 2 * math.sin(math.radians(17.5)),
                               places=5)
        self.assertTrue(all(len(g) == 2 and g[0] == outline['tip'] for g in outline['generators']))
        matrices = json.loads(self.call("Module.ccall('pageViewMatrices', 'string', [], [])"))
        self.assertEqual(sorted(matrices), ['modelview', 'picture', 'projection'])
        self.assertEqual(matrices['modelview'][12:15], [0, 0, -9])
        self.assertEqual(matrices['picture'], [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1])
        self.assertAlmostEqual(matrices['projection'][5], 1 / math.tan(math.radians(30)), places=5)

        # A typed key: the whole turns again, and the key recorded after them.
        harness.press(self.driver, 'p', wait_for_frames=False)
        self.assertEqual(self.call('Module._pagePeel()'), 3)
        self.assertEqual(self.keys(), 'u*3 p')
        self.assertEqual(harness.console_errors(self.driver), [])


if __name__ == '__main__':
    unittest.main(argv=[__import__('sys').argv[0]])
