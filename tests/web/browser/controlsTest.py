#!/usr/bin/env python3
"""The page's controls as a person meets them, in the desktop window and on
the phone.

- Escape: the message is read where the picture was, "Start the viewer
  again" right under it, and nothing on the page moves (layout shift at most
  0.01, every shift counted, input or not).
- Every control hands the keys back to the picture, and the page does not
  scroll for it.
- The viewer's start-up prompt is not laid over the picture: the page says
  it in its own words, for the keyboard or for fingers.
- The link and the file names hold only the keys that changed something;
  files are named in ASCII, without spaces.

Usage: controlsTest.py BUILD_WEB_DIR SHOT_TOOL SCENE_PROGRAM
"""
import os
import sys
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

import harness

WATCH_SHIFTS = """
window.layoutShift = 0;
new PerformanceObserver(list => list.getEntries().forEach(e => { window.layoutShift += e.value; }))
  .observe({type: 'layout-shift'});
"""

# Escape as the picture receives it, then the boxes of what shows.
ESCAPE = """
const canvas = document.getElementById('canvas');
const stage = canvas.getBoundingClientRect().toJSON();
canvas.focus();
canvas.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true}));
return stage;
"""

BOX = "return document.getElementById(arguments[0]).getBoundingClientRect().toJSON();"


def escape_in_place(test, driver, url):
    """Escape on a started page: the message and the button in the picture's place, no shift."""
    harness.open_page(driver, url + '#keys=u*3')
    driver.execute_script(WATCH_SHIFTS)
    picture = driver.execute_script(ESCAPE)
    WebDriverWait(driver, 30).until(lambda d: harness.message(d) != '')
    # Two animation frames, for the shifts of the new layout to be counted.
    driver.execute_async_script("requestAnimationFrame(() => requestAnimationFrame(arguments[0]));")
    message = driver.execute_script(BOX, 'message')
    button = driver.execute_script(BOX, 'restart')
    test.assertIn('has ended (exit status 1)', harness.message(driver))
    test.assertTrue(driver.find_element(By.ID, 'restart').is_displayed())
    for name, box in [('message', message), ('button', button)]:
        test.assertGreaterEqual(box['top'], picture['top'], name)
        test.assertLessEqual(box['bottom'], picture['bottom'], name)
        test.assertGreaterEqual(box['left'], picture['left'], name)
        test.assertLessEqual(box['right'], picture['right'], name)
    test.assertGreater(message['height'], 30, 'the message is cut to a strip')
    test.assertGreaterEqual(button['top'], message['bottom'])
    test.assertLess(button['top'] - message['bottom'], 20, 'the button is not right under the message')
    test.assertLessEqual(driver.execute_script('return window.layoutShift'), 0.01)
    driver.find_element(By.ID, 'restart').click()
    WebDriverWait(driver, 60).until(lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))
    test.assertEqual(harness.panel(driver)['Turns peeled'], '3 of at most 16')


KEYBOARD_HINT = 'Press a on the picture to start the spin.'
TOUCH_HINT = 'Tap Spin to start the spin.'


def spin_hint(driver):
    hint = driver.find_element(By.ID, 'spin-hint')
    return hint.text if hint.is_displayed() else ''


def keyboard(driver):
    """Whether the page takes this screen for one with a keyboard (a fine
    pointer that hovers; headless Chromium has none)."""
    return driver.execute_script("return matchMedia('(hover: hover) and (pointer: fine)').matches")


class DesktopControlsTest(harness.ServedPageTest):
    @classmethod
    def setUpClass(cls):
        web_dir, _, _ = harness.arguments()
        cls.serve(web_dir)
        cls.downloads = harness.downloads_to(cls.driver, os.path.join(cls.work, 'downloads'))

    def test_escape_leaves_the_message_and_the_button_in_the_pictures_place(self):
        escape_in_place(self, self.driver, self.url)

    def test_every_control_gives_the_keys_back_to_the_picture(self):
        driver = self.driver
        harness.open_page(driver, self.url)
        # Scrolled a little, so that a focus that scrolls shows.
        driver.execute_script('window.scrollTo(0, 40);')
        for control in ['zoom-in', 'zoom-out', 'fit', 'save', 'model', 'print-model', 'link', 'spin',
                        'start-over']:
            with self.subTest(control=control):
                scrolled = driver.execute_script('return scrollY')
                driver.execute_script("document.getElementById(arguments[0]).focus();"
                                      "document.getElementById(arguments[0]).click();", control)
                WebDriverWait(driver, 60).until(lambda d: d.execute_script(
                    "return document.body.dataset.ready === 'true' && "
                    "document.getElementById('progress').hidden"))
                self.assertEqual(driver.execute_script('return document.activeElement.id'), 'canvas')
                self.assertEqual(driver.execute_script('return scrollY'), scrolled)
        # The keys typed next reach the viewer.
        harness.press(driver, 'u')
        self.assertEqual(harness.panel(driver)['Turns peeled'], '1 of at most 16')

    def test_links_and_file_names_hold_only_the_keys_that_changed_something(self):
        driver = self.driver
        # Turns past the last, a reset of a spin at rest, fewer bands than
        # the fewest, a turn where three bands allow none: nothing changed,
        # nothing recorded.
        for typed, recorded in [('u*20', 'u*16'), ('r u*2 r', 'u*2'), ('w*20 u', 'w*11'), ('a a', 'a*2')]:
            with self.subTest(keys=typed):
                # Unturned (the opening view is tilted, which "r" undoes).
                harness.open_page(driver, self.url + '#view=fit')
                harness.press(driver, typed)
                self.assertEqual(harness.view_fields(harness.link(driver)).get('keys', ''), recorded)
        # Named in ASCII, without spaces: repeats after their key, '-' between
        # keys, named keys by their name, other characters '_'.
        harness.open_page(driver, self.url + '#keys=u*3%20%3CDown%3E*8%20s%20!%20%3CSpace%3E&view=window')
        self.assertEqual(driver.execute_script("return Module.ccall('pageKeySequence', 'string', [], [])"),
                         'u*3 <Down>*8 s ! <Space>')
        harness.control(driver, 'save').click()
        expected = os.path.join(self.downloads, 'zorvel-peel-u3-Down8-s-_-Space.png')
        WebDriverWait(driver, 30).until(lambda d: os.path.exists(expected))

    def test_the_prompt_in_the_pages_words_beside_the_picture(self):
        driver = self.driver
        harness.open_page(driver, self.url)
        self.assertFalse(driver.find_element(By.ID, 'output').is_displayed())
        self.assertEqual(spin_hint(driver), KEYBOARD_HINT if keyboard(driver) else TOUCH_HINT)
        hint = driver.execute_script(BOX, 'spin-hint')
        picture = driver.execute_script(BOX, 'canvas')
        self.assertLessEqual(hint['bottom'], picture['top'])


class PhoneControlsTest(unittest.TestCase):
    def test_escape_in_place_and_spin_offered_by_touch(self):
        web_dir, _, _ = harness.arguments()
        with harness.served(web_dir) as url, harness.chromium(phone=True) as driver:
            harness.open_page(driver, url)
            self.assertFalse(keyboard(driver))
            self.assertEqual(spin_hint(driver), TOUCH_HINT)
            self.assertFalse(driver.find_element(By.ID, 'output').is_displayed())
            escape_in_place(self, driver, url)


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0]])
