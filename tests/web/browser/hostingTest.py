#!/usr/bin/env python3
"""Where the page can live: the one-file page opened from the disk starts,
takes keys and draws the native picture with no server and no request; the
five-file page opened from the disk says why it cannot start and points to
the one-file page; scripts/run-web.sh serves on the next free port when its
port is taken, and says which.

Usage: hostingTest.py BUILD_WEB_DIR SHOT_TOOL SCENE_PROGRAM
"""
import os
import pathlib
import re
import shutil
import signal
import socket
import subprocess
import sys
import unittest
import urllib.request

from selenium.webdriver.common.by import By

import harness

ROOT = pathlib.Path(__file__).resolve().parents[3]


class HostingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.web_dir, cls.shot_tool, _ = harness.arguments()
        cls.work = harness.work_dir()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_pages_opened_from_the_disk(self):
        one_file = pathlib.Path(self.web_dir, 'zorvel-peel.html').resolve()
        print(f'zorvel-peel.html: {one_file.stat().st_size:,} bytes', flush=True)
        with harness.chromium() as driver:
            # Outlines: in the window's view (see layoutTest).
            harness.open_page(driver, one_file.as_uri() + '#view=window')
            self.assertEqual(harness.message(driver), '')
            harness.press(driver, 'u*8 <Down>*20 s*6 p')
            page, native = (os.path.join(self.work, name) for name in ('one-file.png', 'native.png'))
            harness.canvas_shot(driver, page)
            harness.native_shot(self.shot_tool, 'u*8 <Down>*20 s*6 p', native, harness.canvas_size(driver),
                               ('--view', 'window'))
            fraction = harness.differing_fraction(page, native)
            print(f'one-file page from the disk: {100 * fraction:.3f} % of pixels differ', flush=True)
            self.assertLessEqual(fraction, harness.MAX_DIFFERING)
            # Everything was inside the file: the page asked for nothing else.
            requests = driver.execute_script(
                "return performance.getEntriesByType('resource').map(e => e.name)"
                "  .filter(name => !name.startsWith('data:') && !name.startsWith('blob:'));")
            self.assertEqual(requests, [])
            self.assertEqual(harness.console_errors(driver), [])

            five_files = pathlib.Path(self.web_dir, 'index.html').resolve()
            harness.open_page(driver, five_files.as_uri())
            text = harness.message(driver)
            self.assertIn('cannot start from a file on the disk', text)
            self.assertIn('zorvel-peel.html', text)
            target = driver.find_element(By.CSS_SELECTOR, '#message a').get_attribute('href')
            self.assertEqual(target, one_file.as_uri())
            self.assertFalse(driver.find_element(By.ID, 'canvas').is_displayed())

    def test_run_web_takes_the_next_free_port(self):
        with socket.socket() as taken:
            taken.bind(('127.0.0.1', 0))
            taken.listen()
            port = taken.getsockname()[1]
            server = subprocess.Popen(['bash', str(ROOT / 'scripts' / 'run-web.sh'), str(port), self.web_dir],
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                      start_new_session=True)
            try:
                said = ''
                for line in server.stdout:
                    said += line
                    if line.startswith('Open http://'):
                        break
                print(said[-600:], flush=True)
                self.assertIn(f'Port {port} is taken', said)
                served = int(re.search(r'Open http://127\.0\.0\.1:(\d+)/', said).group(1))
                self.assertNotEqual(served, port)
                with urllib.request.urlopen(f'http://127.0.0.1:{served}/', timeout=10) as page:
                    self.assertIn(b'<canvas id="canvas"', page.read())
            finally:
                os.killpg(server.pid, signal.SIGTERM)
                server.wait()


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0]])
