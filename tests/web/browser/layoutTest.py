#!/usr/bin/env python3
"""The page on a desktop screen and on a phone: the canvas takes the width the
layout gives it, in view as a whole, its drawing buffer its CSS size times the
device pixel ratio, and draws the native shot tool's picture at that size; on
the phone nothing scrolls sideways, the picture comes first, every button is
big enough for a finger, a swipe spins the fruit and a tap gives the picture
the focus. Both pass an accessibility audit (axe-core, WCAG 2.1 A and AA).

Usage: layoutTest.py BUILD_WEB_DIR SHOT_TOOL SCENE_PROGRAM
"""
import os
import shutil
import sys
import unittest

from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput

import harness

AXE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'node_modules', 'axe-core', 'axe.min.js')

# The states whose pictures are compared at each screen's own canvas size.
STATES = [
    ('start-up', ''),
    ('every turn peeled, the tip in view', 'y*20 u*16 m*24'),
    ('outlines', 'y*20 u*16 m*24 p'),
]

GEOMETRY = """
const canvas = document.getElementById('canvas');
const box = canvas.getBoundingClientRect();
const column = canvas.parentElement.getBoundingClientRect();
const style = getComputedStyle(canvas.parentElement);
return {width: box.width, height: box.height, top: box.top, bottom: box.bottom,
        columnWidth: column.width - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
        bufferWidth: canvas.width, bufferHeight: canvas.height, ratio: devicePixelRatio,
        innerWidth: innerWidth, innerHeight: innerHeight,
        scrollWidth: document.documentElement.scrollWidth,
        panelTop: document.getElementById('state-panel').getBoundingClientRect().top,
        keysTop: document.getElementById('key-table').getBoundingClientRect().top};
"""

BUTTON_SIZES = """
return Array.from(document.querySelectorAll('button'))
  .filter(b => b.offsetParent !== null)
  .map(b => { const r = b.getBoundingClientRect(); return [b.textContent, r.width, r.height]; });
"""

AUDIT = """
const done = arguments[arguments.length - 1];
axe.run(document, {runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa']}})
  .then(r => done(r.violations.map(v => v.id + ': ' + v.help + ' (' +
                                        v.nodes.map(n => n.target.join(' ')).join(', ') + ')')),
        e => done(['axe failed: ' + e]));
"""


class LayoutTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.web_dir, cls.shot_tool, _ = harness.arguments()
        cls.work = harness.work_dir()
        with open(AXE, encoding='utf-8') as f:
            cls.axe = f.read()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def assert_sized_and_in_view(self, driver):
        g = driver.execute_script(GEOMETRY)
        print(f'canvas {g["width"]:.1f}x{g["height"]:.1f} CSS pixels, buffer {g["bufferWidth"]}x'
              f'{g["bufferHeight"]} at ratio {g["ratio"]}', flush=True)
        self.assertAlmostEqual(g['width'], g['columnWidth'], delta=1)
        self.assertEqual(g['bufferWidth'], round(g['width'] * g['ratio']))
        self.assertEqual(g['bufferHeight'], round(g['height'] * g['ratio']))
        self.assertGreaterEqual(g['top'], 0)
        self.assertLessEqual(g['bottom'], g['innerHeight'])
        return g

    def assert_states_equal_native(self, driver, screen):
        so_far = ''
        for name, keys in STATES:
            with self.subTest(screen=screen, state=name):
                harness.open_page(driver, self.url + ('#keys=' + keys.replace(' ', '%20') if keys else ''))
                page = os.path.join(self.work, f'{screen}-page.png')
                native = os.path.join(self.work, f'{screen}-native.png')
                harness.canvas_shot(driver, page)
                harness.native_shot(self.shot_tool, keys, native, harness.canvas_size(driver))
                fraction = harness.differing_fraction(page, native)
                print(f'{screen}, {name}: {100 * fraction:.3f} % of pixels differ', flush=True)
                self.assertLessEqual(fraction, harness.MAX_DIFFERING)

    def assert_passes_audit(self, driver):
        harness.open_page(driver, self.url)
        driver.execute_script(self.axe)
        self.assertEqual(driver.execute_async_script(AUDIT), [])

    def test_desktop(self):
        with harness.served(self.web_dir) as self.url, harness.chromium() as driver:
            harness.open_page(driver, self.url)
            self.assert_sized_and_in_view(driver)
            self.assert_states_equal_native(driver, 'desktop')
            # A narrower window: the canvas follows, through the viewer's reshape.
            driver.set_window_size(900, 800)
            harness.settle(driver)
            self.assert_sized_and_in_view(driver)
            page, native = (os.path.join(self.work, name) for name in ('narrow-page.png', 'narrow-native.png'))
            harness.canvas_shot(driver, page)
            harness.native_shot(self.shot_tool, STATES[-1][1], native, harness.canvas_size(driver))
            self.assertLessEqual(harness.differing_fraction(page, native), harness.MAX_DIFFERING)
            self.assert_passes_audit(driver)

    def test_phone(self):
        with harness.served(self.web_dir) as self.url, harness.chromium(phone=True) as driver:
            harness.open_page(driver, self.url)
            g = self.assert_sized_and_in_view(driver)
            self.assertEqual(g['ratio'], 3)
            self.assertLessEqual(g['scrollWidth'], g['innerWidth'], 'the page scrolls sideways')
            self.assertLess(g['bottom'], g['panelTop'], 'the picture comes first')
            self.assertLess(g['bottom'], g['keysTop'], 'the picture comes first')
            small = [size for size in driver.execute_script(BUTTON_SIZES) if size[1] < 44 or size[2] < 44]
            self.assertEqual(small, [], 'buttons smaller than 44 x 44 CSS pixels')

            self.assert_swipes_spin_and_a_tap_focuses(driver, g)
            self.assert_states_equal_native(driver, 'phone')
            self.assert_passes_audit(driver)

    def assert_swipes_spin_and_a_tap_focuses(self, driver, g):
        def touch(*points):
            actions = ActionBuilder(driver, mouse=PointerInput(interaction.POINTER_TOUCH, 'finger'))
            x, y = points[0]
            actions.pointer_action.move_to_location(x, y).pointer_down()
            for x, y in points[1:]:
                actions.pointer_action.move_to_location(x, y)
            actions.pointer_action.pointer_up()
            actions.perform()

        middle = (int(g['innerWidth'] / 2), int((g['top'] + g['bottom']) / 2))
        harness.open_page(driver, self.url)
        touch(middle)
        self.assertTrue(driver.execute_script("return document.activeElement.id === 'canvas'"))
        # 105 CSS pixels right: five arrow presses of 20; 70 up: three.
        touch(middle, (middle[0] + 105, middle[1]))
        touch(middle, (middle[0], middle[1] - 70))
        state = harness.panel(driver)
        self.assertEqual(state["Spin about the fruit's axis"], '1.2° a frame, near side right')
        self.assertEqual(state['Spin about the horizontal axis'], '0.8° a frame, near side up')
        self.assertEqual(harness.view_fields(harness.link(driver))['keys'], '<Right>*5 <Up>*3')


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0]])
