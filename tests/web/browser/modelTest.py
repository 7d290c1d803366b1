#!/usr/bin/env python3
"""The page's "download model" against the export tool: after real key
presses the page's .glb, named after the keys, is byte for byte the file that
zorvel-peel-export writes for the same keys. Both come from the same export
code, the page's compiled to WebAssembly. So is the model for printing that
the page's module makes (pageMakePrintModel), against the tool's
--format 3mf; a fruit too thin to print is refused in words.

Usage: modelTest.py BUILD_WEB_DIR EXPORT_TOOL
"""
import base64
import hashlib
import os
import subprocess
import sys
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

import harness


def summary(data):
    return f'{len(data)} bytes, sha256 {hashlib.sha256(data).hexdigest()[:16]}'


class ModelTest(harness.ServedPageTest):
    @classmethod
    def setUpClass(cls):
        if len(sys.argv) != 3 or not os.path.isfile(os.path.join(sys.argv[1], 'zorvel-peel.js')):
            sys.exit(f'usage: {sys.argv[0]} BUILD_WEB_DIR EXPORT_TOOL  (build the page with scripts/build-web.sh)')
        cls.export_tool = sys.argv[2]
        cls.serve(sys.argv[1])
        cls.downloads = harness.downloads_to(cls.driver, os.path.join(cls.work, 'downloads'))

    def download_model(self, name):
        """Clicks "download model" and returns the bytes of the file name. The
        page says at once that the model is being made (the model of a large
        mesh takes a second or more)."""
        shown = self.driver.execute_script(
            "document.getElementById('model').click();"
            "const p = document.getElementById('progress'); return p.hidden ? '' : p.textContent;")
        self.assertEqual(shown, 'Making the model of the mesh on screen.')
        path = os.path.join(self.downloads, name)
        WebDriverWait(self.driver, 60).until(lambda d: os.path.exists(path))
        self.assertFalse(self.driver.find_element(By.ID, 'progress').is_displayed())
        with open(path, 'rb') as f:
            return f.read()

    def tool_model(self, keys, file_format='glb'):
        path = os.path.join(self.work, 'tool.' + file_format)
        subprocess.run([self.export_tool, '--keys', keys, '--format', file_format, '--output', path],
                       check=True, capture_output=True)
        with open(path, 'rb') as f:
            return f.read()

    def print_model(self):
        """The module's model for printing of the scene on screen: its bytes,
        or the reason it was refused."""
        made = self.driver.execute_script("""
            const size = Module._pageMakePrintModel();
            if (size < 0)
                return {error: Module.ccall('pageModelError', 'string', [], [])};
            const at = Module._pageModelBytes();
            const bytes = Module.HEAPU8.subarray(at, at + size);
            let text = '';
            for (let i = 0; i < bytes.length; i += 0x8000)
                text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
            Module._pageReleaseModel();
            return {bytes: btoa(text)};""")
        if 'error' in made:
            return made['error']
        return base64.b64decode(made['bytes'])

    def test_after_real_keys_the_page_gives_the_tools_model(self):
        harness.open_page(self.driver, self.url)
        # Typed on the picture, then a button of the key table.
        harness.press(self.driver, 'u*3 W N Y*2 <Down>*2 s x')
        self.driver.find_element(By.XPATH, "//button[text()='q']").click()
        keys = harness.view_fields(harness.link(self.driver))['keys']
        self.assertEqual(keys, 'u*3 W N Y*2 <Down>*2 s x q')
        page = self.download_model('zorvel-peel-u3-W-N-Y2-Down2-s-x-q.glb')
        self.assertEqual(summary(page), summary(self.tool_model(keys)))
        self.assertEqual(harness.message(self.driver), '')

    def test_the_model_for_printing_is_the_tools_3mf(self):
        harness.open_page(self.driver, self.url)
        harness.press(self.driver, 'u*8 X*3 <Left>*2 s')
        keys = harness.view_fields(harness.link(self.driver))['keys']
        page = self.print_model()
        self.assertIsInstance(page, bytes, page)
        self.assertEqual(page[:2], b'PK')
        self.assertEqual(summary(page), summary(self.tool_model(keys, '3mf')))
        # A fruit whose semi-axis is less than the rind's thickness has no
        # body to print: 2.15 less 42 steps of 0.05.
        harness.press(self.driver, 'x*42')
        self.assertIn('a printable fruit needs every semi-axis at least 0.125', self.print_model())

    def test_the_start_up_model(self):
        harness.open_page(self.driver, self.url)
        self.assertEqual(summary(self.download_model('zorvel-peel.glb')), summary(self.tool_model('')))


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0]])
