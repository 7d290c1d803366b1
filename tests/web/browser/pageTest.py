#!/usr/bin/env python3
"""The page around the canvas, in the desktop window: the address's view,
the link to the view shown (exact while the spin runs, or not offered past
the key syntax's limit), the address's malformed parts, the panel against
the native settings, the key table's buttons, the start-up prompt, the saved
picture, the icon, Escape with the button that starts the viewer again, and
a browser without WebGL 2. (The limits and a crash: limitsTest.py.)

Usage: pageTest.py BUILD_WEB_DIR SHOT_TOOL SCENE_PROGRAM
"""
import base64
import os
import sys
import time
import unittest
import urllib.parse

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

import harness

PAGE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'web', 'page')
PROMPT = "PRESS 'a' TO START ANIMATION"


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

    def assert_equals_native(self, page, keys, view=()):
        native = os.path.join(self.work, 'native.png')
        harness.native_shot(self.shot_tool, keys, native, harness.canvas_size(self.driver), view)
        fraction = harness.differing_fraction(page, native)
        print(f'page against the native shot of "{keys}" {" ".join(view)}: {100 * fraction:.3f} % differ',
              flush=True)
        self.assertLessEqual(fraction, harness.MAX_DIFFERING)

    def link(self):
        return harness.link(self.driver)

    def keys_in(self, address):
        return harness.view_fields(address).get('keys', '')

    def test_start_up_prompt_shows_until_the_first_key(self):
        self.open()
        self.assertEqual(self.driver.find_element(By.ID, 'output').text.strip(), PROMPT)
        self.assertEqual(harness.message(self.driver), '')
        self.assertEqual(self.link(), self.url)
        harness.press(self.driver, 'u')
        self.assertFalse(self.driver.find_element(By.ID, 'output').is_displayed())

    def picture(self):
        return self.driver.execute_script(
            "return [Module._pagePictureFit(), Module._pagePictureZoom(), Module._pagePictureShiftX(),"
            "        Module._pagePictureShiftY()];")

    def test_picture_fitted_and_zoomed_as_the_shot_tool_draws_it(self):
        # The page starts fitted; the harness sets the window's view.
        harness.open_page(self.driver, self.url + '#keys=u*16', window_view=False)
        self.assertEqual(self.picture()[0], 1)
        self.assertLess(self.picture()[1], 1, 'sixteen turns need a zoom below 1 to fit')
        self.assert_equals_native(self.shot('fitted'), 'u*16', ('--view', 'fit'))
        # The fit follows the keys: the model lowered, the shift changes.
        shift = self.picture()[3]
        harness.press(self.driver, 'm*10')
        self.assertGreater(self.picture()[3], shift)
        self.assert_equals_native(self.shot('fitted-lower'), 'u*16 m*10', ('--view', 'fit'))

        self.driver.execute_script("Module._pageSetPicture(0, 2.5, 0.25, -0.5);")
        self.assertEqual(self.picture(), [0, 2.5, 0.25, -0.5])
        self.assert_equals_native(self.shot('zoomed'), 'u*16 m*10', ('--zoom', '2.5', '--shift', '0.25,-0.5'))
        # Bounded as the shot tool's options are; a fit asked for comes back.
        self.assertEqual(self.driver.execute_script("return [Module._pageMinZoom(), Module._pageMaxZoom()];"),
                         [0.25, 16])
        self.driver.execute_script("Module._pageSetPicture(0, 100, -50, 50);")
        self.assertEqual(self.picture(), [0, 16, -17, 17])
        self.driver.execute_script("Module._pageSetPicture(0, 0.01, 0, 0);")
        self.assertEqual(self.picture()[1], 0.25)
        self.driver.execute_script("Module._pageSetPicture(1, 3, 3, 3);")
        self.assertEqual(self.picture()[0], 1)
        self.assert_equals_native(self.shot('fitted-again'), 'u*16 m*10', ('--view', 'fit'))

    def test_address_with_keys_opens_that_view(self):
        keys = 'u*8 X*6 <Down>*20 s*6 p'
        self.open('keys=' + urllib.parse.quote(keys))
        harness.settle(self.driver)
        self.assertEqual(harness.message(self.driver), '')
        self.assert_equals_native(self.shot('from-address'), keys)
        # The link gives the same keys back, and the angles the steps left.
        fields = harness.view_fields(self.link())
        self.assertEqual(fields['keys'], keys)
        self.assertEqual(fields['spin'], 'off')

    def test_link_after_real_keys_reopens_the_same_picture(self):
        self.open('keys=u*2')
        # '!' is Shift+1 on most keyboards: the character counts, as in the
        # window, where it does nothing (1 would switch light 0 off).
        harness.press(self.driver, 'u u Y*3 <Up>*10 s*4 f W !')
        before = self.shot('before-link')
        address = self.link()
        # Repeats are folded, the address's keys come first.
        self.assertEqual(self.keys_in(address), 'u*4 Y*3 <Up>*10 s*4 f W !')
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
            ('keys=u*8&speed=3', 'none of keys=, angles= and spin='),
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
        note = self.driver.find_element(By.ID, 'link-note').text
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
        self.open()
        for label in ['u', 'u', 'u', '↓', '↓', 's', 'p']:
            self.driver.find_element(By.XPATH, f"//button[text()='{label}']").click()
        harness.settle(self.driver)
        self.assertEqual(self.keys_in(self.link()), 'u*3 <Down>*2 s p')
        self.assert_equals_native(self.shot('buttons'), 'u*3 <Down>*2 s p')
        # The focus is back on the picture: typed keys go on from there.
        harness.press(self.driver, 'p')
        self.assertEqual(self.keys_in(self.link()), 'u*3 <Down>*2 s p*2')

    def test_save_picture_downloads_the_canvas_named_after_the_keys(self):
        downloads = os.path.join(self.work, 'downloads')
        os.makedirs(downloads)
        self.driver.execute_cdp_cmd('Browser.setDownloadBehavior',
                                    {'behavior': 'allow', 'downloadPath': downloads})
        keys = 'u*3 <Down>*8 s*3 p'
        self.open('keys=' + urllib.parse.quote(keys))
        self.driver.find_element(By.ID, 'save').click()
        expected = os.path.join(downloads, 'zorvel-peel u×3 Down×8 s×3 p.png')
        WebDriverWait(self.driver, 30).until(lambda d: os.path.exists(expected))
        self.assert_equals_native(expected, keys)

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

    def test_escape_ends_the_viewer_and_a_button_starts_it_again(self):
        self.open('keys=u*3')
        harness.press(self.driver, harness.KEY_ESCAPE, wait_for_frames=False)
        text = harness.message(self.driver)
        self.assertIn('has ended (exit status 1)', text)
        self.assertEqual(self.driver.execute_script('return document.body.dataset.ended'), '1')
        self.driver.find_element(By.ID, 'restart').click()
        WebDriverWait(self.driver, 60).until(
            lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))
        self.assertEqual(harness.message(self.driver), '')
        self.assertEqual(harness.panel(self.driver)['Turns peeled'], '3 of at most 16')
        self.assertIn(PROMPT, self.driver.find_element(By.ID, 'output').text)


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
