#!/usr/bin/env python3
"""The page's controls for studying the peel: the opening view, tilted and
stated in its link, whose first "Peel a turn" changes a stated share of the
picture; the wheel and a pinch zoom about the point under the pointer or
between the fingers, the buttons about the centre; a fit that no zoom can
hold at every angle is said in words; the sliders reach the
values the keys reach, recorded as those keys, and say in words why they go
no further; "Show the geometry" draws over the picture and lists figures
that equal the closed forms of a sphere and of an ellipsoid stretched along
its axis, and off leaves the viewer's picture; nothing on the page moves
while the peel plays.

Usage: studyTest.py BUILD_WEB_DIR SHOT_TOOL SCENE_PROGRAM
"""
import math
import os
import sys
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

import harness

# One press of "Peel a turn" in the opening view changes at least this share
# of the picture: the first turn (5 degrees of colatitude at 36 bands) seen
# from above as the hole at the top, about 0.57 % at the desktop's default size.
FIRST_PEEL_SHARE = 0.005


def pre_picture(driver, x, y):
    """The point before the picture transform that it shows at (x, y) in
    normalised device coordinates: the zoom and shift's inverse, read from the
    matrix the frame uses."""
    m = __import__('json').loads(driver.execute_script(
        "return Module.ccall('pageViewMatrices', 'string', [], []);"))['picture']
    return ((x - m[12]) / m[0], (y - m[13]) / m[5])


def ndc(driver, client_x, client_y):
    box = driver.execute_script("return document.getElementById('canvas').getBoundingClientRect().toJSON();")
    return (2 * (client_x - box['left']) / box['width'] - 1, 1 - 2 * (client_y - box['top']) / box['height'])


class StudyTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.web_dir, cls.shot_tool, cls.scene_program = harness.arguments()
        cls.work = harness.work_dir()

    def shot(self, driver, name):
        path = os.path.join(self.work, name + '.png')
        harness.canvas_shot(driver, path)
        return path

    def native(self, driver, keys, name, *options):
        path = os.path.join(self.work, name + '-native.png')
        harness.native_shot(self.shot_tool, keys, path, harness.canvas_size(driver), *options)
        return path

    def test_desktop(self):
        with harness.served(self.web_dir) as self.url, harness.chromium() as driver:
            self.driver = driver
            self.check_opening_view()
            self.check_wheel_and_buttons_zoom()
            self.check_a_fit_that_cannot_hold_is_said()
            self.check_sliders()
            self.check_geometry()
            self.check_nothing_moves_while_playing()
            self.assertEqual(harness.console_errors(driver), [])

    def check_opening_view(self):
        d = self.driver
        harness.open_page(d, self.url)
        self.assertEqual(harness.link(d), self.url + '#angles=40,0&spin=off')
        before = self.shot(d, 'opening')
        self.assertLessEqual(harness.differing_fraction(before, self.native(d, '', 'opening', ('--view', 'fit'),
                                                                            (40, 0))), harness.MAX_DIFFERING)
        d.find_element(By.XPATH, "//*[@id='bar']/button[text()='Peel a turn']").click()
        harness.settle(d)
        share = harness.differing_fraction(before, self.shot(d, 'first-peel'))
        print(f'the first "Peel a turn" changes {100 * share:.2f} % of the opening picture', flush=True)
        self.assertGreaterEqual(share, FIRST_PEEL_SHARE)
        # The window's own picture, still, with the angles at 0.
        harness.open_page(d, self.url + '#keys=u*4&view=window&angles=0,0')
        self.assertLessEqual(harness.differing_fraction(self.shot(d, 'window'),
                                                        self.native(d, 'u*4', 'window', ('--view', 'window'))),
                             harness.MAX_DIFFERING)

    def check_wheel_and_buttons_zoom(self):
        d = self.driver
        harness.open_page(d, self.url + '#keys=u*4')
        canvas = d.find_element(By.ID, 'canvas')
        box = canvas.rect
        # A point well off the centre, up and to the left.
        x, y = int(box['x'] + 0.25 * box['width']), int(box['y'] + 0.3 * box['height'])
        under = pre_picture(d, *ndc(d, x, y))
        ActionChains(d).scroll_from_origin(ScrollOrigin.from_viewport(x, y), 0, -200).perform()
        harness.settle(d)
        fit, zoom, _, _ = harness.picture(d)
        self.assertFalse(fit)
        after = pre_picture(d, *ndc(d, x, y))
        self.assertAlmostEqual(after[0], under[0], delta=0.5 / zoom / box['width'])
        self.assertAlmostEqual(after[1], under[1], delta=0.5 / zoom / box['height'])
        self.assertLessEqual(harness.differing_fraction(self.shot(d, 'wheel'),
                                                        self.native(d, 'u*4', 'wheel', harness.zoom_view(d))),
                             harness.MAX_DIFFERING)
        # The buttons (and PageUp, PageDown) keep the centre.
        centre = pre_picture(d, 0, 0)
        harness.control(d, 'zoom-in').click()
        self.assertAlmostEqual(harness.picture(d)[1], zoom * 1.25, places=4)
        for got, want in zip(pre_picture(d, 0, 0), centre):
            self.assertAlmostEqual(got, want, places=5)
        harness.press(d, Keys.PAGE_DOWN)
        for got, want in zip(pre_picture(d, 0, 0), centre):
            self.assertAlmostEqual(got, want, places=5)

    def check_a_fit_that_cannot_hold_is_said(self):
        d = self.driver
        # The 16th turn's cone tip stands 11.5 from the point the model turns on, the eye 9 away.
        for fragment, said in [('keys=u*15', False), ('keys=u*16', True), ('keys=u*16&view=window', False)]:
            with self.subTest(address=fragment):
                harness.open_page(d, self.url + '#' + fragment)
                note = d.find_element(By.ID, 'fit-note')
                self.assertEqual(note.is_displayed(), said)
                if said:
                    self.assertIn('No fit holds this model at every angle', note.text)
        # Keys and zooms say it again as it comes and goes.
        harness.open_page(d, self.url + '#keys=u*16')
        for keys, said in [('d', False), ('u', True), (Keys.PAGE_UP, False), (Keys.HOME, True)]:
            harness.press(d, keys)
            self.assertEqual(d.find_element(By.ID, 'fit-note').is_displayed(), said, repr(keys))

    def check_sliders(self):
        d = self.driver
        # (slider, its keys up and down, the value in words at its top, at its bottom)
        table = [
            ('radius-x', 'X', 'x', '4.00 units', '0.05 units'),
            ('radius-y', 'Y', 'y', '4.00 units', '0.05 units'),
            ('bands', 'W', 'w', '150 bands', '3 bands'),
            ('slices', 'N', 'n', '480 slices', '24 slices'),
            ('height', 'M', 'm', '2.0 units', '-2.0 units'),
            ('spin-y', '<Right>', '<Left>', '20.0 degrees a frame', '0.0 degrees a frame'),
        ]
        for slider_id, up, down, top, bottom in table:
            with self.subTest(slider=slider_id):
                harness.open_page(d, self.url + '#view=fit')
                slider = harness.control(d, slider_id)
                for key, words, beyond in [(Keys.END, top, Keys.ARROW_RIGHT), (Keys.HOME, bottom, Keys.ARROW_LEFT)]:
                    slider.send_keys(key)
                    self.assertEqual(slider.get_attribute('aria-valuetext'), words)
                    keys = harness.view_fields(harness.link(d)).get('keys', '')
                    # What the slider set is the keys' doing: natively, the same keys give the same scene,
                    # and one more key changes nothing.
                    self.assertEqual(harness.panel(d), harness.native_panel(self.scene_program, keys))
                    slider.send_keys(beyond)
                    self.assertIn(' stays at ' + words + ': ', harness.message(d))
                    self.assertNotIn('undefined', harness.message(d))
                    self.assertEqual(harness.view_fields(harness.link(d)).get('keys', ''), keys)
                last = keys.split()[-1].split('*')[0]
                self.assertEqual(last, down)
                self.assertTrue(all(k.split('*')[0] in (up, down) for k in keys.split()), keys)
                # Every key recorded changed something: the slider's run of its last key, one shorter,
                # leaves another scene.
                run = keys.split()[-1]
                count = int(run.split('*')[1]) if '*' in run else 1
                shorter = ' '.join(keys.split()[:-1] + ([f'{last}*{count - 1}'] if count > 1 else []))
                self.assertNotEqual(harness.native_panel(self.scene_program, shorter),
                                    harness.native_panel(self.scene_program, keys))

    def check_geometry(self):
        d = self.driver
        # On an ellipsoid of revolution, equatorial semi-axis a and polar c, touched along the ring at
        # colatitude t (5 degrees a turn at 36 bands; the point (a sin t, c cos t) of its meridian): the
        # tangent there meets the axis at c / cos t, the slant from the ring to that tip is
        # sin t * sqrt(a^2 + c^2 tan^2 t), the half-angle atan(a / (c tan t)). On a sphere of radius R:
        # the tip at R / cos t, the slant R tan t, the half-angle 90 degrees - t.
        for keys, peel, a, c in [('', 3.5, 2.0, 2.0), ('X*10 Y*10 Z*10', 6.25, 2.5, 2.5), ('Y*10', 3.5, 2.0, 2.5)]:
            with self.subTest(keys=keys, peel=peel):
                harness.open_page(d, self.url + f'#keys={keys.replace(" ", "%20")}&peel={peel}')
                stage = d.find_element(By.ID, 'stage')
                plain = stage.screenshot_as_png
                switch = d.find_element(By.ID, 'geometry')
                switch.click()
                self.assertEqual(switch.get_attribute('aria-checked'), 'true')
                harness.settle(d)
                figures = dict(d.execute_script(
                    "return Array.from(document.querySelectorAll('#figures dt'))"
                    "  .map(dt => [dt.textContent, dt.nextElementSibling.textContent]);"))
                t = math.radians(5 * peel)
                self.assertEqual(figures["Cut's latitude"], f'{5 * peel:.2f} degrees from the top pole')
                self.assertEqual(figures["Tip's height above the centre"], f'{c / math.cos(t):.3f} units')
                self.assertEqual(figures['Slant from the touching circle to the tip'],
                                 f'{math.sin(t) * math.hypot(a, c * math.tan(t)):.3f} units')
                self.assertEqual(figures["Cone's half-angle"],
                                 f'{math.degrees(math.atan(a / (c * math.tan(t)))):.2f} degrees')
                self.assertTrue(d.find_element(By.ID, 'geometry-panel').is_displayed())
                self.assertNotEqual(stage.screenshot_as_png, plain, 'nothing drawn over the picture')
                switch.click()
                harness.settle(d)
                self.assertFalse(d.find_element(By.ID, 'geometry-overlay').is_displayed())
                self.assertEqual(stage.screenshot_as_png, plain)

    def check_nothing_moves_while_playing(self):
        d = self.driver
        harness.open_page(d, self.url)
        d.find_element(By.ID, 'geometry').click()
        harness.control(d, 'radius-x')  # the sliders' groups open too
        harness.settle(d)
        # Every shift counted, those right after input too.
        d.execute_script("window.layoutShift = 0; new PerformanceObserver(list => list.getEntries()"
                         "  .forEach(e => { window.layoutShift += e.value; })).observe({type: 'layout-shift'});")
        play = d.find_element(By.ID, 'play')
        play.click()
        WebDriverWait(d, 30).until(lambda d: d.execute_script('return Module._pagePeel();') >= 3)
        play.click()
        shift = d.execute_script('return window.layoutShift;')
        print(f'layout shift while the peel played 3 turns with the geometry shown: {shift:.4f}', flush=True)
        self.assertLessEqual(shift, 0.01)

    def test_phone_pinch_zooms_between_the_fingers(self):
        with harness.served(self.web_dir) as url, harness.chromium(phone=True) as d:
            harness.open_page(d, url + '#keys=u*4')
            box = d.find_element(By.ID, 'canvas').rect
            x, y = int(box['x'] + 0.3 * box['width']), int(box['y'] + 0.65 * box['height'])
            under = pre_picture(d, *ndc(d, x, y))

            def touch(kind, spread):
                d.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': kind, 'touchPoints': [] if kind == 'touchEnd'
                                  else [{'x': x - spread, 'y': y, 'id': 0}, {'x': x + spread, 'y': y, 'id': 1}]})
            touch('touchStart', 30)
            for spread in (40, 50, 60):
                touch('touchMove', spread)
            touch('touchEnd', 0)
            harness.settle(d)
            fit, zoom, _, _ = harness.picture(d)
            self.assertFalse(fit)
            self.assertGreater(zoom, 1.5)
            after = pre_picture(d, *ndc(d, x, y))
            for got, want in zip(after, under):
                self.assertAlmostEqual(got, want, delta=0.01)


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0]])
