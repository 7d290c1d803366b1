#!/usr/bin/env python3
"""The page around the canvas, in the desktop window: the address's view,
the link to the view shown (exact while the spin runs, or not offered past
the key syntax's limit), the address's malformed parts, the panel against
the native settings, the key table's buttons, the start-up prompt, the saved
picture, the icon, the zoom (wheel, PageUp, PageDown) and the fit (Home) against
the shot tool's, the whole model in the fitted picture at every tilt (or the
bridge saying it cannot be), a zoom about a point, "copy link", Escape
with the button that starts the viewer again as it was, "start over", and a
browser without WebGL 2. (The limits and a crash: limitsTest.py.)

Usage: pageTest.py BUILD_WEB_DIR SHOT_TOOL SCENE_PROGRAM
"""
import base64
import os
import subprocess
import sys
import time
import unittest
import urllib.parse

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

import harness

PAGE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'web', 'page')


class PageTest(harness.ServedPageTest):
    @classmethod
    def setUpClass(cls):
        cls.web_dir, cls.shot_tool, cls.scene_program = harness.arguments()
        cls.serve(cls.web_dir, log_requests=True)
        cls.base = cls.url.rsplit('/', 1)[0] + '/'

    def open(self, fragment=''):
        harness.open_page(self.driver, self.url + (('#' + fragment) if fragment else ''))

    def shot(self, name):
        path = os.path.join(self.work, name + '.png')
        harness.canvas_shot(self.driver, path)
        return path

    def assert_equals_native(self, page, keys, view=('--view', 'fit')):
        native = os.path.join(self.work, 'native.png')
        harness.native_shot(self.shot_tool, keys, native, harness.canvas_size(self.driver), view)
        fraction = harness.differing_fraction(page, native)
        print(f'page against the native shot of "{keys}": {100 * fraction:.3f} % differ', flush=True)
        self.assertLessEqual(fraction, harness.MAX_DIFFERING)

    def link(self):
        return harness.link(self.driver)

    def keys_in(self, address):
        return harness.view_fields(address).get('keys', '')

    def test_start_up_prompt_in_the_pages_words_until_the_first_key(self):
        self.open()
        # The viewer's printed prompt is not laid over the picture; the page
        # says it beside the picture (controlsTest.py: in which words).
        self.assertFalse(self.driver.find_element(By.ID, 'output').is_displayed())
        self.assertIn('to start the spin.', self.spin_hint())
        self.assertEqual(harness.message(self.driver), '')
        # The opening view, tilted, stated in the link like any view.
        self.assertEqual(self.link(), self.url + '#angles=40,0&spin=off')
        harness.press(self.driver, 'u')
        self.assertEqual(self.spin_hint(), '')
        # Not over a link that spins already.
        self.open('angles=10,20&spin=on')
        self.assertEqual(self.spin_hint(), '')

    def spin_hint(self):
        hint = self.driver.find_element(By.ID, 'spin-hint')
        return hint.text if hint.is_displayed() else ''

    def test_address_with_keys_opens_that_view(self):
        keys = 'u*8 X*6 <Down>*20 s*6 p'
        # Outlines, which renderers rasterise a little differently, in the window's view (see layoutTest).
        self.open('keys=' + urllib.parse.quote(keys) + '&view=window')
        harness.settle(self.driver)
        self.assertEqual(harness.message(self.driver), '')
        self.assert_equals_native(self.shot('from-address'), keys, ('--view', 'window'))
        # The link gives the same keys back, and the angles the steps left.
        fields = harness.view_fields(self.link())
        self.assertEqual(fields['keys'], keys)
        self.assertEqual(fields['spin'], 'off')

    def test_link_after_real_keys_reopens_the_same_picture(self):
        self.open('keys=u*2')
        # '!' is Shift+1 on most keyboards: the character counts, as in the
        # window, where it does nothing (1 would switch light 0 off), so the
        # link leaves it out.
        harness.press(self.driver, 'u u Y*3 <Up>*10 s*4 f W !')
        before = self.shot('before-link')
        address = self.link()
        # Repeats are folded, the address's keys come first.
        self.assertEqual(self.keys_in(address), 'u*4 Y*3 <Up>*10 s*4 f W')
        harness.open_page(self.driver, address)
        harness.settle(self.driver)
        after = self.shot('after-link')
        self.assertLessEqual(harness.differing_fraction(before, after), harness.MAX_DIFFERING)
        self.assert_equals_native(after, 'u*4 Y*3 <Up>*10 s*4 f W')

    def test_exact_link_taken_while_spinning_reopens_that_picture_and_spins_on(self):
        self.open('keys=' + urllib.parse.quote('u*6 p <Right>*12 <Up>*9 a'))
        time.sleep(1)  # a second of spinning, to angles no keys name
        self.driver.execute_script('Module._pageHoldFrames(1);')
        taken = self.shot('taken')
        address = self.link()
        fields = harness.view_fields(address)
        self.assertEqual(fields['spin'], 'on')
        self.assertNotEqual(fields['angles'], '0,0')
        with harness.frames_held_at_start(self.driver):
            harness.open_page(self.driver, address)
        self.assertEqual(harness.message(self.driver), '')
        reopened = self.shot('reopened')
        fraction = harness.differing_fraction(taken, reopened)
        print(f'exact link {fields["angles"]}: {100 * fraction:.3f} % differ', flush=True)
        self.assertLessEqual(fraction, harness.MAX_DIFFERING)
        # The same keys without the angles open another picture: the angles count.
        unturned = os.path.join(self.work, 'unturned.png')
        harness.native_shot(self.shot_tool, 'u*6 p <Right>*12 <Up>*9', unturned,
                            harness.canvas_size(self.driver))
        self.assertGreater(harness.differing_fraction(reopened, unturned), harness.MAX_DIFFERING)
        # And it spins on from there.
        self.driver.execute_script('Module._pageHoldFrames(0);')
        harness.settle(self.driver)
        time.sleep(0.5)
        self.assertEqual(harness.panel(self.driver)['Animation'], 'on')
        self.assertGreater(harness.differing_fraction(reopened, self.shot('later')), harness.MAX_DIFFERING)

    def test_malformed_addresses_are_refused_in_words_and_nothing_replayed(self):
        cases = [
            ('keys=u*3%3CFoo%3E', 'not replayed: unknown key name <Foo>'),
            ('keys=u*0', 'not replayed: repeat count'),
            ('keys=u%E0%A4%A', 'not valid percent-encoding'),
            # A NUL used to cut the sequence short; any byte the syntax has no key for is refused where it is.
            ('keys=u%00p', 'key code 0 at position 2'),
            ('keys=u%C3%A9', 'key code 195 at position 2'),
            # A '&' separates the address's parts: what follows must be one of them, once.
            ('keys=u*8%20&%20p', "'&' at position 12 of the address is followed by \"%20p\""),
            ('keys=u*8&keys=p', 'keys= twice (again at position 10)'),
            ('keys=u*8&angles=12', 'not two numbers of degrees'),
            ('keys=u*8&angles=12,abc', 'not two numbers of degrees'),
            ('keys=u*8&angles=400,0', 'from -360 to 360'),
            ('keys=u*8&angles=1,2&spin=maybe', 'must be on or off'),
            ('keys=u*8&speed=3', 'none of keys=, angles=, spin=, view=, zoom=, shift= and peel='),
            ('keys=u*8&view=wide', 'view= in the address must be fit or window, not "wide"'),
            ('keys=u*8&zoom=abc', 'The zoom in the address, "abc", is not a number'),
            ('keys=u*8&zoom=0', 'The zoom in the address, "0", is not a number'),
            ('keys=u*8&zoom=1e9', 'The zoom in the address, "1e9", is not a number'),
            ('keys=u*8&shift=1', 'The shift in the address, "1", is not two numbers'),
            ('keys=u*8&zoom=2&shift=1,x', 'The shift in the address, "1,x", is not two numbers'),
            ('keys=u*8&view=fit&zoom=2', 'view= and also zoom= or shift='),
        ]
        for fragment, words in cases:
            with self.subTest(address=fragment):
                self.open(fragment)
                self.assertIn(words, harness.message(self.driver))
                self.assertEqual(self.link(), self.url)
                self.assertEqual(harness.panel(self.driver)['Turns peeled'], '0 of at most 16')
                self.assertEqual(harness.console_errors(self.driver), [])
        self.assert_equals_native(self.shot('malformed'), '')

    def test_a_link_past_the_length_limit_is_not_offered(self):
        # 'p' and 'q' alternating fold into nothing: each press adds two
        # characters. 49,999 pairs from the address, 99,997 characters, then
        # typed keys carry the history over the limit of 100,000.
        self.open('keys=' + '%20'.join(['p%20q'] * 24999 + ['p']))
        self.assertEqual(harness.message(self.driver), '')
        self.assertEqual(len(self.keys_in(self.link())), 99997)
        harness.press(self.driver, 'q p')
        self.assertIsNone(self.link())
        note = self.driver.find_element(By.ID, 'link-note').get_attribute('textContent')
        self.assertIn('No link to this view', note)
        self.assertIn('take 100,001 characters', note)
        self.assertIn('at most 100,000', note)

    def test_panel_says_what_the_native_settings_say(self):
        keys = 'u*5 W N X*3 y*2 m*4 <Left>*3 <Down>*2 <Up> a f p q 2 l b'
        self.open()
        harness.press(self.driver, keys)
        self.assertEqual(harness.panel(self.driver), harness.native_panel(self.scene_program, keys))
        live = self.driver.find_element(By.ID, 'state').get_attribute('aria-live')
        self.assertEqual(live, 'polite')

    def test_key_table_buttons_send_their_keys(self):
        self.open('view=window')
        for label in ['u', 'u', 'u', '↓', '↓', 's', 'p']:
            self.driver.find_element(By.XPATH, f"//button[text()='{label}']").click()
        harness.settle(self.driver)
        self.assertEqual(self.keys_in(self.link()), 'u*3 <Down>*2 s p')
        self.assert_equals_native(self.shot('buttons'), 'u*3 <Down>*2 s p', ('--view', 'window'))
        # Each says its key and what it does.
        self.assertEqual(self.driver.find_element(By.XPATH, "//button[text()='u']").accessible_name,
                         'u: peel one more step of turns (1 turn at start)')
        self.assertEqual(self.driver.find_element(By.XPATH, "//button[text()='Y']").accessible_name,
                         'Y: semi-axis along y (vertical) 0.05 larger')
        # The focus is back on the picture: typed keys go on from there.
        harness.press(self.driver, 'p')
        self.assertEqual(self.keys_in(self.link()), 'u*3 <Down>*2 s p*2')

    def test_save_picture_downloads_the_canvas_named_after_the_keys(self):
        downloads = harness.downloads_to(self.driver, os.path.join(self.work, 'downloads'))
        keys = 'u*3 <Down>*8 s*3 p'
        self.open('keys=' + urllib.parse.quote(keys) + '&view=window')
        harness.control(self.driver, 'save').click()
        expected = os.path.join(downloads, 'zorvel-peel-u3-Down8-s3-p.png')
        WebDriverWait(self.driver, 30).until(lambda d: os.path.exists(expected))
        self.assert_equals_native(expected, keys, ('--view', 'window'))

    def test_icon_is_the_fruit_inside_the_page_and_nothing_is_missing(self):
        self.open()
        icon = self.driver.execute_script("return document.querySelector('link[rel=icon]').href")
        prefix = 'data:image/png;base64,'
        self.assertTrue(icon.startswith(prefix))
        with open(os.path.join(PAGE_DIR, 'icon.png'), 'rb') as f:
            self.assertEqual(base64.b64decode(icon[len(prefix):]), f.read())
        # No request of this test's pages went unanswered (the browser asks
        # for /favicon.ico when a page names no icon).
        with open(self.server_log) as f:
            self.assertNotIn('" 404 ', f.read())

    def test_escape_ends_the_viewer_and_a_button_starts_it_again_as_it_was(self):
        self.open('keys=u*3')
        harness.press(self.driver, 'p <Left>*3 s*5')
        harness.control(self.driver, 'zoom-in').click()
        harness.settle(self.driver)
        before = self.shot('before-escape')
        address = self.link()
        harness.press(self.driver, harness.KEY_ESCAPE, wait_for_frames=False)
        text = harness.message(self.driver)
        self.assertIn('has ended (exit status 1)', text)
        self.assertEqual(self.driver.execute_script('return document.body.dataset.ended'), '1')
        self.driver.find_element(By.ID, 'restart').click()
        WebDriverWait(self.driver, 60).until(
            lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))
        self.assertEqual(harness.message(self.driver), '')
        self.assertEqual(harness.panel(self.driver)['Turns peeled'], '3 of at most 16')
        self.assertIn('to start the spin.', self.spin_hint())
        harness.settle(self.driver)
        self.assertLessEqual(harness.differing_fraction(before, self.shot('started-again')), harness.MAX_DIFFERING)
        self.assertEqual(self.link(), address)
        # "Start over": the start-up state, with no reload and an empty address.
        self.driver.execute_script('window.notReloaded = true;')
        harness.control(self.driver, 'start-over').click()
        WebDriverWait(self.driver, 60).until(
            lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))
        harness.settle(self.driver)
        self.assertTrue(self.driver.execute_script('return window.notReloaded === true'))
        self.assertEqual(self.driver.current_url, self.url)
        self.assertEqual(self.link(), self.url + '#angles=40,0&spin=off')
        self.assert_equals_native(self.shot('started-over'), '', ('--view', 'fit', '--angles', '40,0'))

    def test_a_viewer_started_again_at_once_is_not_ended_by_the_one_before(self):
        # Escape and "Start the viewer again" in one go, then "Start over" of
        # a running viewer: each stopped viewer still runs out a timer after
        # the new one has started, and exits then.
        self.open('keys=u*2')
        self.driver.execute_script(
            "const canvas = document.getElementById('canvas');"
            "canvas.focus();"
            "canvas.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true}));"
            "document.getElementById('restart').click();")
        for button in (None, 'start-over'):
            if button:
                harness.control(self.driver, button).click()
            WebDriverWait(self.driver, 60).until(
                lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))
            for _ in range(5):
                harness.settle(self.driver)
            self.assertEqual(harness.message(self.driver), '')
            self.assertIsNone(self.driver.execute_script('return document.body.dataset.ended'))
        self.assertEqual(harness.panel(self.driver)['Turns peeled'], '0 of at most 16')

    def test_wheel_and_keys_zoom_as_the_shot_tool_does_and_home_fits(self):
        self.open('keys=u*6')
        fitted = harness.picture(self.driver)
        self.assertTrue(fitted[0])
        canvas = self.driver.find_element(By.ID, 'canvas')
        scrolled = self.driver.execute_script('return scrollY')
        # Two steps of the wheel towards the picture: two steps of zoom, and the page does not scroll.
        ActionChains(self.driver).scroll_from_origin(ScrollOrigin.from_element(canvas), 0, -200).perform()
        harness.settle(self.driver)
        self.assertEqual(self.driver.execute_script('return scrollY'), scrolled)
        fit, zoom, x, y = harness.picture(self.driver)
        self.assertFalse(fit)
        self.assertAlmostEqual(zoom, fitted[1] * 1.25 ** 2, delta=0.001)
        # About the point under the pointer: the element's middle, to the pixel.
        self.assertAlmostEqual(x, fitted[2] * 1.25 ** 2, delta=2 * 1.25 ** 2 / canvas.rect['width'])
        self.assert_equals_native(self.shot('wheel'), 'u*6', harness.zoom_view(self.driver))
        self.assertIn('zoom=', self.link())
        # PageDown four times, PageUp once, from two steps in: one step less than the fit.
        harness.press(self.driver, Keys.PAGE_DOWN * 4 + Keys.PAGE_UP)
        self.assertAlmostEqual(harness.picture(self.driver)[1], fitted[1] / 1.25, delta=0.001)
        self.assert_equals_native(self.shot('page-keys'), 'u*6', harness.zoom_view(self.driver))
        harness.press(self.driver, Keys.HOME)
        self.assertTrue(harness.picture(self.driver)[0])
        self.assert_equals_native(self.shot('home'), 'u*6')
        self.assertEqual(self.keys_in(self.link()), 'u*6')
        self.assertNotIn('zoom=', self.link())

    def test_the_fitted_picture_holds_the_whole_model(self):
        # At every tilt about the horizontal axis, the fit of the shot tool at those angles, and
        # the lit pixels clear of every edge by the margin (5 % a side, give or take a pixel).
        for keys in ['u*15', 'Y*10 W*6 u*4 m*14']:
            for tilt in (0, 45, 90, 135, 180):
                with self.subTest(keys=keys, tilt=tilt):
                    self.open('keys=' + urllib.parse.quote(keys) + f'&angles={tilt},0')
                    self.assertEqual(harness.message(self.driver), '')
                    self.assertEqual(self.driver.execute_script('return Module._pageFitImpossible()'), 0)
                    page = self.shot('fitted')
                    native = os.path.join(self.work, 'native.png')
                    harness.native_shot(self.shot_tool, keys, native, harness.canvas_size(self.driver),
                                        angles=(tilt, 0))
                    self.assertLessEqual(harness.differing_fraction(page, native), harness.MAX_DIFFERING)
                    box = subprocess.run(['convert', page, '-fuzz', '3%', '-trim', '-format',
                                          '%w %h %X %Y %W %H', 'info:'],
                                         capture_output=True, text=True, check=True).stdout.split()
                    width, height, left, top, full_width, full_height = (int(v.lstrip('+')) for v in box)
                    print(f'{keys} at {tilt},0: lit {width}x{height} at {left},{top} of '
                          f'{full_width}x{full_height}', flush=True)
                    margin_x, margin_y = full_width // 20 - 1, full_height // 20 - 1
                    self.assertGreaterEqual(left, margin_x)
                    self.assertGreaterEqual(top, margin_y)
                    self.assertGreaterEqual(full_width - left - width, margin_x)
                    self.assertGreaterEqual(full_height - top - height, margin_y)

    def test_a_fit_that_cannot_hold_says_so_and_a_zoom_about_a_point_keeps_it(self):
        # 16 turns: the cone's tip, 11.5 from the fruit's centre, turns nearer than the near plane.
        self.open('keys=u*16')
        self.assertEqual(self.driver.execute_script('return Module._pageFitImpossible()'), 1)
        self.open('keys=u*15')
        self.assertEqual(self.driver.execute_script('return Module._pageFitImpossible()'), 0)
        fitted = harness.picture(self.driver)
        self.assertTrue(fitted[0])
        # Twice about (0.5, -0.25): the picture's point shown there, (p - shift) / zoom, stays.
        self.driver.execute_script('Module._pageZoomAbout(2, 0.5, -0.25);')
        harness.settle(self.driver)
        fit, zoom, x, y = harness.picture(self.driver)
        self.assertFalse(fit)
        self.assertAlmostEqual(zoom, 2 * fitted[1], delta=1e-5)
        self.assertAlmostEqual((0.5 - x) / zoom, (0.5 - fitted[2]) / fitted[1], delta=1e-5)
        self.assertAlmostEqual((-0.25 - y) / zoom, (-0.25 - fitted[3]) / fitted[1], delta=1e-5)
        self.assertEqual(self.driver.execute_script('return Module._pageFitImpossible()'), 0)
        self.assert_equals_native(self.shot('zoomed-about'), 'u*15', harness.zoom_view(self.driver))
        # A factor that is no positive number changes nothing.
        self.driver.execute_script('Module._pageZoomAbout(0, 0.5, -0.25); Module._pageZoomAbout(NaN, 0, 0);')
        self.assertEqual(harness.picture(self.driver), (False, zoom, x, y))

    def test_a_link_with_a_view_reopens_that_view(self):
        self.open('keys=u*5&zoom=2.5&shift=0.25,-0.5')
        self.assertEqual(harness.message(self.driver), '')
        self.assertEqual(harness.picture(self.driver), (False, 2.5, 0.25, -0.5))
        self.assert_equals_native(self.shot('zoomed-link'), 'u*5', ('--zoom', '2.5', '--shift', '0.25,-0.5'))
        self.assertEqual(harness.view_fields(self.link()), {'keys': 'u*5', 'zoom': '2.5', 'shift': '0.25,-0.5'})
        self.open('keys=u*5&view=window')
        self.assert_equals_native(self.shot('window-link'), 'u*5', ('--view', 'window'))
        self.assertEqual(harness.view_fields(self.link()), {'keys': 'u*5', 'view': 'window'})

    def test_copy_link_puts_the_address_in_the_clipboard_without_loading(self):
        self.driver.execute_cdp_cmd('Browser.grantPermissions', {
            'origin': self.base.rstrip('/'), 'permissions': ['clipboardReadWrite', 'clipboardSanitizedWrite']})
        self.open('keys=u*2')
        harness.press(self.driver, 'u W')
        self.driver.execute_script('window.notReloaded = true;')
        harness.control(self.driver, 'link').click()
        WebDriverWait(self.driver, 10).until(
            lambda d: 'Copied' in d.find_element(By.ID, 'link-note').text)
        # The link is written again a quarter of a second after keys: the note stays.
        self.driver.execute_async_script('setTimeout(arguments[0], 400);')
        self.assertIn('Copied', self.driver.find_element(By.ID, 'link-note').text)
        copied = self.driver.execute_async_script(
            'const done = arguments[0]; navigator.clipboard.readText().then(done, e => done(String(e)));')
        self.assertEqual(harness.view_fields(copied), {'keys': 'u*3 W'})
        self.assertEqual(self.driver.current_url, copied)
        self.assertTrue(self.driver.execute_script('return window.notReloaded === true'))


class WithoutWebGL2Test(unittest.TestCase):
    def test_page_says_so_in_words(self):
        web_dir, _, _ = harness.arguments()
        with harness.served(web_dir) as url, harness.chromium(['--disable-webgl2']) as driver:
            driver.get(url)
            harness.WebDriverWait(driver, 30).until(lambda d: harness.message(d) != '')
            self.assertIn('no WebGL 2', harness.message(driver))
            self.assertFalse(driver.find_element(By.ID, 'canvas').is_displayed())


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0]])
