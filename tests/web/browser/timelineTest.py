#!/usr/bin/env python3
"""The timeline under the picture: play peels the strip column by column and
pause holds it, the paused picture is the shot tool's --peel picture at that
position and its link reopens it; the scrubber steps a column at a time, ends
at the most the bands allow and says why it cannot go further; the repeat
modes stop, start again or lay the peel back; peel=P in the address, refused
in words when malformed or past the end.

Usage: timelineTest.py BUILD_WEB_DIR SHOT_TOOL SCENE_PROGRAM
"""
import os
import subprocess
import sys
import time
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

import harness

AT_THE_END = ('16 of at most 16 turns: the next turn would pass the equator, '
              'where the tangent cone becomes a cylinder')


class TimelineTest(harness.ServedPageTest):
    @classmethod
    def setUpClass(cls):
        cls.web_dir, cls.shot_tool, _ = harness.arguments()
        cls.serve(cls.web_dir)

    def peel(self):
        return self.driver.execute_script('return Module._pagePeel();')

    def keys(self):
        return harness.view_fields(harness.link(self.driver)).get('keys', '')

    def watch(self, until, seconds=10):
        """The peel positions seen, every few milliseconds, until until(seen) holds."""
        seen = [self.peel()]
        deadline = time.monotonic() + seconds
        while not until(seen):
            self.assertLess(time.monotonic(), deadline, f'positions seen: {seen[-20:]}')
            time.sleep(0.01)
            seen.append(self.peel())
        return seen

    def test_play_pause_and_the_paused_picture(self):
        d = self.driver
        harness.open_page(d, self.url)
        play = d.find_element(By.ID, 'play')
        play.click()
        self.assertEqual(play.get_attribute('aria-pressed'), 'true')
        seen = self.watch(lambda seen: seen[-1] >= 1.3)
        play.click()
        paused = self.peel()
        self.assertEqual((play.text, play.get_attribute('aria-pressed')), ('Play', 'false'))
        self.assertTrue(d.execute_script("return document.activeElement.id === 'canvas'"))
        # Column by column: every position a whole number of columns, never going back.
        self.assertTrue(all(abs(p * 48 - round(p * 48)) < 1e-9 for p in seen + [paused]))
        self.assertEqual(seen, sorted(seen))
        time.sleep(0.3)
        self.assertEqual(self.peel(), paused)

        width, height = harness.canvas_size(d)
        page, native = (os.path.join(self.work, name) for name in ('paused.png', 'native.png'))
        harness.canvas_shot(d, page)
        subprocess.run([self.shot_tool, '--peel', repr(paused), '--angles', '40,0', '--view', 'fit',
                        '--size', f'{width}x{height}', '--output', native], check=True)
        fraction = harness.differing_fraction(page, native)
        print(f'paused at {paused} turns against --peel: {100 * fraction:.3f} % differ', flush=True)
        self.assertLessEqual(fraction, harness.MAX_DIFFERING)

        # The link: the whole turns as keys, the columns after them as peel=; it reopens the picture.
        fields = harness.view_fields(harness.link(d))
        whole = int(paused)
        self.assertEqual(fields.get('keys', ''), {0: '', 1: 'u'}.get(whole, f'u*{whole}'))
        if paused != whole:
            self.assertAlmostEqual(float(fields['peel']), paused, places=5)
        harness.open_page(d, harness.link(d))
        self.assertEqual(self.peel(), paused)
        harness.canvas_shot(d, page)
        self.assertLessEqual(harness.differing_fraction(page, native), harness.MAX_DIFFERING)
        self.assertEqual(harness.console_errors(d), [])

    def test_scrubber_steps_ends_and_repeat_modes(self):
        d = self.driver
        harness.open_page(d, self.url + '#keys=u*15')
        scrubber = d.find_element(By.ID, 'peel-position')
        scrubber.send_keys(Keys.ARROW_RIGHT)
        self.assertEqual(self.peel(), 15 + 1 / 48)
        self.assertEqual(scrubber.get_attribute('aria-valuetext'),
                         '15.021 of at most 16 turns (15 turns and 1 of the next turn\u2019s 48 columns) peeled')
        ActionChains(d).send_keys(Keys.END).perform()
        self.assertEqual(self.peel(), 16)
        self.assertEqual(harness.message(d), '')
        ActionChains(d).send_keys(Keys.ARROW_RIGHT).perform()
        self.assertEqual(harness.message(d), AT_THE_END + '.')
        self.assertEqual((self.peel(), self.keys()), (16, 'u*16'))
        ActionChains(d).send_keys(Keys.HOME).perform()
        self.assertEqual(self.peel(), 0)

        Select(d.find_element(By.ID, 'play-speed')).select_by_value('4')
        play = d.find_element(By.ID, 'play')
        # From 15.5: once stops at the end; loop starts again from none; back
        # and forth lays the peel back from the end.
        cases = [('once', lambda seen: seen[-1] == 16 and play.text == 'Play'),
                 ('loop', lambda seen: 16 in seen and seen[-1] < 1),
                 ('bounce', lambda seen: 16 in seen and seen[-1] < 15.5)]
        for mode, done in cases:
            with self.subTest(mode=mode):
                Select(d.find_element(By.ID, 'play-repeat')).select_by_value(mode)
                self.assertEqual(d.execute_script('return Module._pageSetPeel(15.5);'), 0)
                play.click()
                seen = self.watch(done)
                if play.text == 'Pause':
                    play.click()
                if mode == 'bounce':
                    after = seen[seen.index(16):]
                    self.assertEqual(after, sorted(after, reverse=True))
        self.assertEqual(harness.console_errors(d), [])

    def test_peel_in_the_address(self):
        cases = [
            ('keys=u*3&peel=3.25', 3.25, 'u*3', ''),
            ('peel=2.5&angles=40,0', 2.5, 'u*2', ''),
            ('keys=u*3&peel=abc', 0, '', 'The peel position in the address, "abc", is not a number of turns'),
            ('peel=-1', 0, '', 'The peel position in the address, "-1", is not a number of turns'),
            ('peel=20', 0, '', 'The peel position in the address was not taken: '),
        ]
        for fragment, peel, keys, words in cases:
            with self.subTest(address=fragment):
                harness.open_page(self.driver, self.url + '#' + fragment)
                self.assertEqual(self.peel(), peel)
                self.assertEqual(self.keys(), keys)
                if words:
                    self.assertIn(words, harness.message(self.driver))
                else:
                    self.assertEqual(harness.message(self.driver), '')
                    self.assertIn(f'peel={peel}', harness.link(self.driver))


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0]])
