#!/usr/bin/env python3
"""The page around the canvas: the address's key sequence, the link to the
view shown, the key table's buttons, the start-up prompt, Escape, and a
browser without WebGL 2.

Usage: pageTest.py BUILD_WEB_DIR SHOT_TOOL
"""
import os
import shutil
import sys
import unittest
import urllib.parse

from selenium.webdriver.common.by import By

import harness


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.web_dir, cls.shot_tool = harness.arguments()
        cls.work = harness.work_dir()
        cls.server = harness.served(cls.web_dir)
        cls.url = cls.server.__enter__()
        cls.browser = harness.chromium()
        cls.driver = cls.browser.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.browser.__exit__(None, None, None)
        cls.server.__exit__(None, None, None)
        shutil.rmtree(cls.work, ignore_errors=True)

    def shot(self, name):
        path = os.path.join(self.work, name + '.png')
        harness.canvas_shot(self.driver, path)
        return path

    def assert_equals_native(self, page, keys):
        native = os.path.join(self.work, 'native.png')
        harness.native_shot(self.shot_tool, keys, native)
        fraction = harness.differing_fraction(page, native)
        print(f'page against the native shot of "{keys}": {100 * fraction:.3f} % differ', flush=True)
        self.assertLessEqual(fraction, harness.MAX_DIFFERING)

    def link(self):
        return self.driver.find_element(By.ID, 'link').get_attribute('href')

    def test_start_up_prompt_is_shown_on_the_page(self):
        harness.open_page(self.driver, self.url)
        output = self.driver.find_element(By.ID, 'output').text
        self.assertIn("PRESS 'a' TO START ANIMATION", output)
        self.assertEqual(harness.message(self.driver), '')
        self.assertEqual(self.link(), self.url)

    def test_address_with_keys_opens_that_view(self):
        keys = 'u*8 X*6 <Down>*20 s*6 p'
        harness.open_page(self.driver, self.url + '#keys=' + urllib.parse.quote(keys))
        harness.settle(self.driver)
        self.assertEqual(harness.message(self.driver), '')
        self.assert_equals_native(self.shot('from-address'), keys)
        # The link gives the same keys back.
        self.assertEqual(self.keys_in(self.link()), keys)

    def keys_in(self, address):
        fragment = urllib.parse.urlsplit(address).fragment
        self.assertTrue(fragment.startswith('keys='), address)
        return urllib.parse.unquote(fragment[len('keys='):])

    def test_link_after_real_keys_reopens_the_same_picture(self):
        harness.open_page(self.driver, self.url + '#keys=u*2')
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

    def test_malformed_sequence_is_refused_in_words_and_nothing_replayed(self):
        cases = [
            ('u*3%3CFoo%3E', 'unknown key name <Foo>'),
            ('u*0', 'repeat count'),
            ('u%E0%A4%A', 'not valid percent-encoding'),
        ]
        for fragment, reason in cases:
            with self.subTest(keys=fragment):
                harness.open_page(self.driver, self.url + '#keys=' + fragment)
                harness.settle(self.driver)
                text = harness.message(self.driver)
                self.assertIn('not replayed' if 'encoding' not in reason else 'none of it was replayed',
                              text)
                self.assertIn(reason, text)
                self.assertEqual(self.link(), self.url)
                self.assert_equals_native(self.shot('malformed'), '')

    def test_key_table_buttons_send_their_keys(self):
        harness.open_page(self.driver, self.url)
        for label in ['u', 'u', 'u', '↓', '↓', 's', 'p']:
            self.driver.find_element(By.XPATH, f"//button[text()='{label}']").click()
        harness.settle(self.driver)
        self.assertEqual(self.keys_in(self.link()), 'u*3 <Down>*2 s p')
        self.assert_equals_native(self.shot('buttons'), 'u*3 <Down>*2 s p')
        # The focus is back on the picture: typed keys go on from there.
        harness.press(self.driver, 'p')
        self.assertEqual(self.keys_in(self.link()), 'u*3 <Down>*2 s p*2')

    def test_escape_ends_the_viewer_with_status_1(self):
        harness.open_page(self.driver, self.url + '#keys=u*3')
        harness.press(self.driver, harness.KEY_ESCAPE, wait_for_frames=False)
        text = harness.message(self.driver)
        self.assertIn('has ended (exit status 1)', text)
        self.assertIn('Reload the page to start it again', text)
        self.assertEqual(self.driver.execute_script('return document.body.dataset.ended'), '1')
        self.driver.refresh()
        harness.open_page(self.driver, self.driver.current_url)
        self.assertEqual(harness.message(self.driver), '')
        self.assertIn("PRESS 'a' TO START ANIMATION", self.driver.find_element(By.ID, 'output').text)


class WithoutWebGL2Test(unittest.TestCase):
    def test_page_says_so_in_words(self):
        web_dir, _ = harness.arguments()
        with harness.served(web_dir) as url, harness.chromium(['--disable-webgl2']) as driver:
            driver.get(url)
            harness.WebDriverWait(driver, 30).until(lambda d: harness.message(d) != '')
            self.assertIn('no WebGL 2', harness.message(driver))
            self.assertFalse(driver.find_element(By.ID, 'canvas').is_displayed())


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0]])
