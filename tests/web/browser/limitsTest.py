#!/usr/bin/env python3
"""The page at its limits: a key past the mesh limit in the middle of the
address's keys, and typed after a mesh just under it; an address of 2 MB; a
long replay that shows its progress; and a crash, forced in a test build.
Each is answered in words, with no uncaught error in the console, and the
viewer goes on drawing the state before the refused key (compared with the
native shot tool's picture of the keys before it).

The pages with the largest mesh draw a frame in seconds: their idle frames
are held (harness.frames_held_at_start), and the picture is drawn once, on
demand.

Usage: limitsTest.py BUILD_WEB_DIR SHOT_TOOL SCENE_PROGRAM
"""
import os
import sys
import unittest
import urllib.parse

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

import harness


class LimitsTest(harness.ServedPageTest):
    @classmethod
    def setUpClass(cls):
        cls.web_dir, cls.shot_tool, cls.scene_program = harness.arguments()
        cls.serve(cls.web_dir)

    def assert_shows(self, keys):
        """The panel and the picture are those of these keys, natively."""
        self.assertEqual(harness.panel(self.driver), harness.native_panel(self.scene_program, keys))
        page, native = (os.path.join(self.work, name) for name in ('page.png', 'native.png'))
        harness.canvas_shot(self.driver, page)
        harness.native_shot(self.shot_tool, keys, native, harness.canvas_size(self.driver))
        fraction = harness.differing_fraction(page, native)
        print(f'page against the native shot of "{keys}": {100 * fraction:.3f} % differ', flush=True)
        self.assertLessEqual(fraction, harness.MAX_DIFFERING)
        self.assertEqual(harness.console_errors(self.driver), [])

    def test_a_key_past_the_mesh_limit_in_the_address(self):
        # The 446th N asks for 4,000,116 grid entries: refused, with the p after it.
        with harness.frames_held_at_start(self.driver):
            harness.open_page(self.driver, self.url + '#keys=' + urllib.parse.quote('u*3 N*446 p'))
        text = harness.message(self.driver)
        self.assertIn('replayed up to key 449 of 450, which was refused', text)
        self.assertIn('4000116 grid entries; at most 4000000 are allowed', text)
        self.assert_shows('u*3 N*445')
        self.assertEqual(harness.view_fields(harness.link(self.driver))['keys'], 'u*3 N*445')

    def test_a_typed_key_past_the_mesh_limit(self):
        with harness.frames_held_at_start(self.driver):
            harness.open_page(self.driver, self.url + '#keys=W*2708')
        self.assertEqual(harness.message(self.driver), '')
        harness.press(self.driver, 'N', wait_for_frames=False)
        self.assertIn('That key was refused: the keys ask for a mesh of 8160 bands x 72 slices',
                      harness.message(self.driver))
        self.assert_shows('W*2708')
        self.assertEqual(harness.view_fields(harness.link(self.driver))['keys'], 'W*2708')
        # The model of the largest mesh would not fit beside it: refused in
        # words before it is made, and the viewer goes on.
        harness.control(self.driver, 'model').click()
        WebDriverWait(self.driver, 30).until(lambda d: harness.message(d).startswith('The model'))
        self.assertRegex(harness.message(self.driver),
                         r'^The model was not made: the model of a mesh of 8160 bands x 48 slices needs '
                         r'about \d+ MiB to make, and the page has \d+ MiB left')
        self.assertIsNone(self.driver.execute_script('return document.body.dataset.ended'))
        self.assertEqual(harness.console_errors(self.driver), [])
        # The memory stays within the module's ceiling, far below it.
        self.assertLess(self.driver.execute_script('return Module.HEAPU8.length'), 1 << 30)

    def test_an_address_past_the_length_limit_is_refused_before_the_module(self):
        # 2 MB of keys (as much as the browser takes in an address): refused
        # in the page, in words; the viewer starts as usual.
        harness.open_page(self.driver, self.url + '#keys=' + 'u' * 2000000)
        self.assertIn('is 2,000,000 characters long; at most 100,000 are accepted',
                      harness.message(self.driver))
        self.assertEqual(harness.console_errors(self.driver), [])
        harness.press(self.driver, 'u')
        self.assertEqual(harness.panel(self.driver)['Turns peeled'], '1 of at most 16')

    def test_a_long_replay_shows_its_progress(self):
        # 400 frames drawn by s: a few seconds.
        self.driver.get('about:blank')
        self.driver.get(self.url + '#keys=s*400')
        WebDriverWait(self.driver, 60, poll_frequency=0.1).until(
            lambda d: d.find_element(By.ID, 'progress').is_displayed())
        self.assertRegex(self.driver.find_element(By.ID, 'progress').text,
                         r'Replaying the keys in the address: [\d,]+ of 400 keys\.')
        WebDriverWait(self.driver, 120).until(
            lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))
        self.assertFalse(self.driver.find_element(By.ID, 'progress').is_displayed())
        self.assertEqual(harness.message(self.driver), '')
        self.assertEqual(harness.view_fields(harness.link(self.driver))['keys'], 's*400')


class CrashTest(unittest.TestCase):
    """A module that stops with an error is a crash, with its reason, never
    an Escape. The test build crashes on '~' inside the key and on '`' in
    the next frame; the viewer ignores both keys otherwise."""

    def test_a_crash_is_reported_as_a_crash(self):
        web_dir, _, _ = harness.arguments()
        crash_dir = os.path.join(web_dir, 'crash-test')
        self.assertTrue(os.path.isdir(crash_dir),
                        f'no {crash_dir}: build the page with scripts/build-web.sh DIR --crash-test')
        with harness.served(crash_dir) as url, harness.chromium() as driver:
            for key, where in [('~', 'inside the key'), ('`', 'in the next frame')]:
                with self.subTest(crash=where):
                    harness.open_page(driver, url)
                    harness.press(driver, key, wait_for_frames=False)
                    WebDriverWait(driver, 30).until(lambda d: harness.message(d) != '')
                    text = harness.message(driver)
                    self.assertIn('The viewer crashed (RuntimeError: unreachable)', text)
                    self.assertNotIn('exit status', text)
                    self.assertEqual(driver.execute_script('return document.body.dataset.ended'), 'crashed')
                    self.assertTrue(driver.find_element(By.ID, 'restart').is_displayed())


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0]])
