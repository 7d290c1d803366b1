#!/usr/bin/env python3
"""The page on a desktop screen and on a phone: the canvas takes the width the
layout gives it, in view as a whole, its drawing buffer its CSS size times the
device pixel ratio, and draws the native shot tool's picture at that size; on
the phone nothing scrolls sideways, the picture and the bar come first (peel,
spin and fit on the first screen), every button is big enough for a finger, a
drag turns the fruit by the pointer's way, a pinch zooms, a tap gives the
picture the focus, and a tap on a button far down the page leaves it where it
is; over all of it nothing shifts. On desktop screens of 1366x768 and
1920x1080, the picture, the bar and the panel are all on the first screen,
with no gutter. Both pass an accessibility audit (axe-core, WCAG 2.1 A and
AA), in light and in dark, with the menu, the sliders and the geometry open.

Usage: layoutTest.py BUILD_WEB_DIR SHOT_TOOL SCENE_PROGRAM
"""
import os
import shutil
import sys
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_actions import PointerActions
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.by import By

import harness

AXE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'node_modules', 'axe-core', 'axe.min.js')

# The states whose pictures are compared at each screen's own canvas size.
# (name, keys, view). Outlines are lines a pixel wide, which each renderer
# rasterises a little differently: magnified, more of the picture is line, so
# they are compared in the window's view, as before the page had a fit.
STATES = [
    ('start-up', '', 'fit'),
    ('every turn peeled, the tip in view', 'y*20 u*16 m*24', 'fit'),
    ('outlines', 'y*20 u*16 m*24 p', 'window'),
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

BOXES = """
const boxes = {};
for (const id of ['canvas', 'timeline', 'bar', 'state-panel', 'key-table'])
  boxes[id] = document.getElementById(id).getBoundingClientRect().toJSON();
for (const button of document.querySelectorAll('#bar button'))
  boxes[button.textContent] = button.getBoundingClientRect().toJSON();
return boxes;
"""

# Layout shifts from now on, added up (those right after input too).
WATCH_SHIFTS = """
window.layoutShift = 0;
new PerformanceObserver(list => list.getEntries().forEach(e => { window.layoutShift += e.value; }))
  .observe({type: 'layout-shift'});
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
        for name, keys, view in STATES:
            with self.subTest(screen=screen, state=name):
                harness.open_page(driver, self.url + '#keys=' + keys.replace(' ', '%20') + '&view=' + view)
                page = os.path.join(self.work, f'{screen}-page.png')
                native = os.path.join(self.work, f'{screen}-native.png')
                harness.canvas_shot(driver, page)
                harness.native_shot(self.shot_tool, keys, native, harness.canvas_size(driver), ('--view', view))
                fraction = harness.differing_fraction(page, native)
                print(f'{screen}, {name}: {100 * fraction:.3f} % of pixels differ', flush=True)
                self.assertLessEqual(fraction, harness.MAX_DIFFERING)

    def assert_passes_audit(self, driver):
        for scheme in ('light', 'dark'):
            with self.subTest(scheme=scheme):
                driver.execute_cdp_cmd('Emulation.setEmulatedMedia',
                                       {'features': [{'name': 'prefers-color-scheme', 'value': scheme}]})
                harness.open_page(driver, self.url + '#keys=u*3&peel=3.5')
                # Every control audited: the menu and the sliders' groups open, the geometry shown.
                driver.execute_script("document.querySelectorAll('details').forEach(d => { d.open = true; });"
                                      "document.getElementById('geometry').click();")
                driver.execute_script(self.axe)
                self.assertEqual(driver.execute_async_script(AUDIT), [])
        driver.execute_cdp_cmd('Emulation.setEmulatedMedia', {'features': []})

    def assert_turned_as_dragged(self, driver, before, dx, dy, name):
        """The angles moved by the drag's length at half a degree a CSS pixel
        (sideways about the fruit's axis, up and down about the horizontal
        one, the near side following the pointer), and the picture is the
        shot tool's at those angles."""
        after = harness.angles(driver)
        self.assertAlmostEqual(after[0], before[0] + 0.5 * dy, delta=0.01)
        self.assertAlmostEqual(after[1], before[1] + 0.5 * dx, delta=0.01)
        page, native = (os.path.join(self.work, f'{name}-{which}.png') for which in ('page', 'native'))
        harness.canvas_shot(driver, page)
        harness.native_shot(self.shot_tool, harness.view_fields(harness.link(driver)).get('keys', ''),
                            native, harness.canvas_size(driver), angles=after)
        fraction = harness.differing_fraction(page, native)
        print(f'{name}: angles {after}, {100 * fraction:.3f} % of pixels differ', flush=True)
        self.assertLessEqual(fraction, harness.MAX_DIFFERING)

    def assert_mouse_drag_turns(self, driver):
        harness.open_page(driver, self.url + '#keys=u*6')
        canvas = driver.find_element(By.ID, 'canvas')
        ActionChains(driver).click_and_hold(canvas).move_by_offset(30, 0).move_by_offset(30, -40) \
            .release().perform()
        harness.settle(driver)
        self.assert_turned_as_dragged(driver, (0, 0), 60, -40, 'mouse drag')
        # During a spin: it goes on, at its speeds.
        harness.press(driver, 'a')
        speeds = harness.panel(driver)
        ActionChains(driver).click_and_hold(canvas).move_by_offset(-50, 20).release().perform()
        harness.settle(driver)
        self.assertEqual(harness.panel(driver), speeds)
        self.assertEqual(harness.panel(driver)['Animation'], 'on')

    def assert_first_screen_on_desktops(self, driver):
        for width, height in [(1366, 768), (1920, 1080)]:
            with self.subTest(screen=f'{width}x{height}'):
                driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                       {'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': False})
                harness.settle(driver)
                boxes = driver.execute_script(BOXES)
                for name in ('canvas', 'timeline', 'bar', 'state-panel'):
                    self.assertGreaterEqual(boxes[name]['top'], 0, name)
                    self.assertLessEqual(boxes[name]['bottom'], height, name)
                # No gutter: picture, bar and panel side by side across the width.
                self.assertLess(boxes['bar']['left'] - boxes['canvas']['right'], 20)
                self.assertLess(boxes['state-panel']['left'] - boxes['bar']['right'], 30)
                self.assertGreater(boxes['state-panel']['right'], width - 40)
                self.assertGreater(boxes['timeline']['bottom'], height - 80)
        driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})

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
            harness.native_shot(self.shot_tool, STATES[-1][1], native, harness.canvas_size(driver), ('--view', STATES[-1][2]))
            self.assertLessEqual(harness.differing_fraction(page, native), harness.MAX_DIFFERING)
            self.assert_mouse_drag_turns(driver)
            self.assert_first_screen_on_desktops(driver)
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

            boxes = driver.execute_script(BOXES)
            for name in ('timeline', 'Peel a turn', 'Lay a turn back', 'Spin', 'Fit', 'Show the geometry'):
                self.assertLessEqual(boxes[name]['bottom'], g['innerHeight'], f'{name} on the first screen')

            self.assert_touch_turns_zooms_and_never_jumps(driver, g)
            self.assert_states_equal_native(driver, 'phone')
            self.assert_passes_audit(driver)

    def assert_touch_turns_zooms_and_never_jumps(self, driver, g):
        def touch(*paths):
            """One finger for each path of points, all moving together."""
            actions = ActionBuilder(driver, mouse=PointerInput(interaction.POINTER_TOUCH, 'finger0'))
            fingers = [actions.pointer_action] + [
                PointerActions(actions.add_pointer_input(interaction.POINTER_TOUCH, f'finger{i}'))
                for i in range(1, len(paths))]
            for finger, path in zip(fingers, paths):
                finger.move_to_location(*path[0]).pointer_down()
            for step in range(1, max(len(path) for path in paths)):
                for finger, path in zip(fingers, paths):
                    finger.move_to_location(*path[min(step, len(path) - 1)])
            for finger in fingers:
                finger.pointer_up()
            actions.perform()

        x, y = int(g['innerWidth'] / 2), int((g['top'] + g['bottom']) / 2)
        harness.open_page(driver, self.url + '#keys=u*4')
        harness.settle(driver)
        driver.execute_script(WATCH_SHIFTS)
        touch([(x, y)])
        self.assertTrue(driver.execute_script("return document.activeElement.id === 'canvas'"))
        # A drag of 80 CSS pixels right and 30 down.
        touch([(x, y), (x + 40, y + 10), (x + 80, y + 30)])
        harness.settle(driver)
        self.assert_turned_as_dragged(driver, (0, 0), 80, 30, 'touch drag')
        turned = harness.angles(driver)
        # Two fingers apart from 100 to 200 CSS pixels: twice the fitted zoom, the angles as they were.
        fitted = harness.picture(driver)
        touch([(x - 50, y), (x - 75, y), (x - 100, y)], [(x + 50, y), (x + 75, y), (x + 100, y)])
        harness.settle(driver)
        fit, zoom, _, _ = harness.picture(driver)
        self.assertFalse(fit)
        self.assertAlmostEqual(zoom / fitted[1], 2, delta=0.05)
        self.assertEqual(harness.angles(driver), turned)
        page, native = (os.path.join(self.work, f'pinch-{which}.png') for which in ('page', 'native'))
        harness.canvas_shot(driver, page)
        harness.native_shot(self.shot_tool, 'u*4', native, harness.canvas_size(driver),
                            view=harness.zoom_view(driver), angles=turned)
        self.assertLessEqual(harness.differing_fraction(page, native), harness.MAX_DIFFERING)
        # Far down the page, a key button taps its key and the page stays put.
        for label, keys in [('W', 'u*4 W'), ('a', 'u*4 W a'), ('a', 'u*4 W a*2')]:
            button = driver.find_element(By.XPATH, f"//*[@id='key-table']//button[text()='{label}']")
            driver.execute_script('arguments[0].scrollIntoView({block: "center"});', button)
            scrolled = driver.execute_script('return scrollY')
            self.assertGreater(scrolled, 300)
            box = button.rect
            on_screen = driver.execute_script('return arguments[0].getBoundingClientRect().top;', button)
            touch([(int(box['x'] + box['width'] / 2), int(box['y'] - scrolled + box['height'] / 2))])
            # The button stays where it was on the screen (the panel's values
            # wrap, and the browser keeps what is in view in place).
            self.assertAlmostEqual(
                driver.execute_script('return arguments[0].getBoundingClientRect().top;', button),
                on_screen, delta=1)
            self.assertEqual(harness.view_fields(harness.link(driver))['keys'], keys)
        harness.settle(driver)
        shift = driver.execute_script('return window.layoutShift')
        print(f'phone: layout shift {shift:.4f} over taps, a drag, a pinch and keys', flush=True)
        self.assertLessEqual(shift, 0.01)


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0]])
