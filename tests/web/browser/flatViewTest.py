#!/usr/bin/env python3
"""The page's "Lay it flat", on the one-file page opened from the disk (no
server, so offline): the flat view appears beside the picture (over it on
the phone), says there is no ribbon with nothing peeled, follows the keys,
the peel position and the choice of the rind; the template it downloads is the export tool's:
the SVG's cutting lines and outlines point for point within a hundredth of a
millimetre and its viewBox in millimetres the same, the PDF's sheet size and
sheet count as pdfinfo reads them the same on A4 and Letter; and the phone's
page with the flat view and the menu open passes the accessibility audit.

Usage: flatViewTest.py BUILD_WEB_DIR EXPORT_TOOL
"""
import os
import re
import shutil
import subprocess
import sys
import time
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select, WebDriverWait

import harness
from flatTest import svg_paths
from layoutTest import AUDIT, AXE

# Pixels of the outer rind's orange-red on the flat canvas.
RIND_PIXELS = """
const c = document.getElementById('flat-canvas');
const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
let n = 0;
for (let i = 0; i < d.length; i += 4) if (d[i] === 255 && d[i + 1] === 51 && d[i + 2] === 0) ++n;
return n;
"""


def view_box(svg):
    width, height = re.search(r'<svg[^>]* width="([0-9.]+)mm" height="([0-9.]+)mm"', svg).groups()
    box = re.search(r'<svg[^>]* viewBox="([^"]+)"', svg).group(1).split()
    return [float(width), float(height)] + [float(v) for v in box]


def pdf_sheets(path):
    """(width, height in points, pages) as pdfinfo reports them."""
    info = subprocess.run(['pdfinfo', path], capture_output=True, text=True, check=True).stdout
    width, height = re.search(r'Page size:\s+([0-9.]+) x ([0-9.]+) pts', info).groups()
    return float(width), float(height), int(re.search(r'Pages:\s+([0-9]+)', info).group(1))


class FlatViewTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if len(sys.argv) != 3 or not os.path.isfile(os.path.join(sys.argv[1], 'zorvel-peel.html')):
            sys.exit(f'usage: {sys.argv[0]} BUILD_WEB_DIR EXPORT_TOOL  (build the page with scripts/build-web.sh)')
        cls.url = 'file://' + os.path.abspath(os.path.join(sys.argv[1], 'zorvel-peel.html'))
        cls.export_tool = sys.argv[2]
        cls.work = harness.work_dir()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def open(self, driver):
        self.downloads = harness.downloads_to(driver, os.path.join(self.work, 'downloads-' + str(time.monotonic_ns())))
        harness.open_page(driver, self.url)
        self.assertEqual(harness.message(driver), '')

    def note(self, driver):
        return driver.find_element(By.ID, 'flat-note').text

    def wait_note(self, driver, words):
        WebDriverWait(driver, 20).until(lambda d: words in self.note(d))

    def download(self, driver, button, paper='a4'):
        """Clicks a template button in the menu; the file it gives."""
        Select(harness.control(driver, 'template-paper')).select_by_value(paper)
        before = set(os.listdir(self.downloads))
        harness.control(driver, button).click()
        ending = '.svg' if button == 'template-svg' else '.pdf'
        WebDriverWait(driver, 60).until(
            lambda d: [n for n in set(os.listdir(self.downloads)) - before if n.endswith(ending)])
        name = next(n for n in set(os.listdir(self.downloads)) - before if n.endswith(ending))
        self.assertRegex(name, r'^zorvel-peel[A-Za-z0-9_-]*\.(svg|pdf)$')
        return os.path.join(self.downloads, name)

    def tool(self, keys, name, *options):
        path = os.path.join(self.work, name)
        subprocess.run([self.export_tool, '--keys', keys, '--output', path, *options], check=True,
                       capture_output=True)
        return path

    def test_view_follows_the_keys_and_downloads_the_tools_template(self):
        with harness.chromium() as driver:
            self.open(driver)
            driver.find_element(By.ID, 'lay-flat').click()
            self.wait_note(driver, 'There is no ribbon yet to lay flat')
            self.assertEqual(driver.find_element(By.ID, 'lay-flat').get_attribute('aria-checked'), 'true')
            # Beside the picture on the desktop, both in view.
            picture = driver.find_element(By.ID, 'canvas').rect
            flat = driver.find_element(By.ID, 'flat-canvas').rect
            self.assertGreaterEqual(flat['x'], picture['x'] + picture['width'] - 1)
            self.assertGreater(flat['width'], 200)
            self.assertEqual(driver.execute_script(RIND_PIXELS), 0)
            # Refused in words with no file while nothing is peeled.
            harness.control(driver, 'template-svg').click()
            self.assertIn('no ribbon to lay flat', harness.message(driver))

            harness.press(driver, 'u')
            self.wait_note(driver, '1 turn in 1 piece')
            self.assertGreater(driver.execute_script(RIND_PIXELS), 100)
            harness.press(driver, 'u*7 X*3')
            self.wait_note(driver, '8 turns in')
            keys = harness.view_fields(harness.link(driver))['keys']

            with open(self.download(driver, 'template-svg'), encoding='utf-8') as f:
                page_svg = f.read()
            with open(self.tool(keys, 'tool.svg'), encoding='utf-8') as f:
                tool_svg = f.read()
            for a, b in zip(view_box(page_svg), view_box(tool_svg)):
                self.assertAlmostEqual(a, b, delta=0.01)
            page, tool = svg_paths(page_svg), svg_paths(tool_svg)
            self.assertEqual(sorted(page), sorted(tool))
            self.assertIn('cut-1', page)
            self.assertIn('ribbon-1', page)
            for name in tool:
                self.assertEqual(len(page[name]), len(tool[name]), name)
                gap = max(abs(a - b) for p, q in zip(page[name], tool[name]) for a, b in zip(p, q))
                self.assertLess(gap, 0.01, name)

            # The whole rind: drawn in the view, and tiled over many sheets.
            Select(driver.find_element(By.ID, 'flat-what')).select_by_value('rind')
            self.wait_note(driver, 'The whole rind laid flat')
            for paper in ('a4', 'letter'):
                with self.subTest(paper=paper):
                    page_pdf = pdf_sheets(self.download(driver, 'template-pdf', paper))
                    tool_pdf = pdf_sheets(self.tool(keys, paper + '.pdf', '--flat', 'rind', '--paper', paper))
                    self.assertGreater(tool_pdf[2], 1)
                    self.assertAlmostEqual(page_pdf[0], tool_pdf[0], delta=0.01)
                    self.assertAlmostEqual(page_pdf[1], tool_pdf[1], delta=0.01)
                    self.assertEqual(page_pdf[2], tool_pdf[2])
            self.assertEqual(harness.console_errors(driver), [])

    def test_phone_switches_between_the_picture_and_the_flat_view(self):
        with open(AXE, encoding='utf-8') as f:
            axe = f.read()
        with harness.chromium(phone=True) as driver:
            self.open(driver)
            picture_before = driver.find_element(By.ID, 'canvas').rect
            harness.press(driver, 'u*3')
            driver.find_element(By.ID, 'lay-flat').click()
            self.wait_note(driver, '3 turns in')
            # Over the picture, which keeps its size.
            flat = driver.find_element(By.ID, 'flat-view').rect
            picture = driver.find_element(By.ID, 'canvas').rect
            self.assertEqual((picture['width'], picture['height']),
                             (picture_before['width'], picture_before['height']))
            self.assertAlmostEqual(flat['y'], picture['y'], delta=1)
            self.assertAlmostEqual(flat['width'], picture['width'], delta=1)
            # The peel position between whole turns moves the cut ring, and the cone with it.
            words = self.note(driver)
            driver.execute_script(
                "const s = document.getElementById('peel-position'); s.value = '3.5';"
                "s.dispatchEvent(new Event('input', {bubbles: true}));")
            WebDriverWait(driver, 20).until(lambda d: self.note(d) != words)
            harness.control(driver, 'template-pdf')
            driver.execute_script(axe)
            self.assertEqual(driver.execute_async_script(AUDIT), [])
            driver.find_element(By.ID, 'lay-flat').click()
            self.assertFalse(driver.find_element(By.ID, 'flat-view').is_displayed())


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0]])
