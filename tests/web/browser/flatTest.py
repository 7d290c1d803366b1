#!/usr/bin/env python3
"""The page's module lays the peel flat as the export tool does: after real
key presses, the template's lines that pageTemplatePaths gives (the JSON the
page draws its flat view and writes its own SVG and PDF from) are the tool's
SVG cutting lines and outlines, point for point within a hundredth of a
millimetre; the ribbon's and the rind's development come as JSON, and with
nothing peeled there is no ribbon, in words.

Usage: flatTest.py BUILD_WEB_DIR EXPORT_TOOL
"""
import json
import os
import re
import subprocess
import sys
import unittest

import harness


def svg_paths(svg):
    """The closed paths with ids, as lists of (x, y) in millimetres."""
    paths = {}
    for match in re.finditer(r'<path id="([a-z]+-[0-9]+)"[^>]* d="([^"]*)"', svg):
        words = match.group(2).split()
        corners, at = [], 0
        while at < len(words) and words[at] != 'Z':
            if words[at] in ('M', 'L'):
                corners.append((float(words[at + 1]), float(words[at + 2])))
                at += 3
            else:
                raise AssertionError(f'{match.group(1)}: unexpected path command {words[at]}')
        paths[match.group(1)] = corners
    return paths


class FlatTest(harness.ServedPageTest):
    @classmethod
    def setUpClass(cls):
        if len(sys.argv) != 3 or not os.path.isfile(os.path.join(sys.argv[1], 'zorvel-peel.js')):
            sys.exit(f'usage: {sys.argv[0]} BUILD_WEB_DIR EXPORT_TOOL  (build the page with scripts/build-web.sh)')
        cls.export_tool = sys.argv[2]
        cls.serve(sys.argv[1])

    def module_json(self, function, *arguments):
        types = ', '.join("'number'" for _ in arguments)
        text = self.driver.execute_script(
            f"return Module.ccall('{function}', 'string', [{types}], {json.dumps(list(arguments))});")
        return json.loads(text)

    def tool_svg(self, keys):
        path = os.path.join(self.work, 'tool.svg')
        subprocess.run([self.export_tool, '--keys', keys, '--output', path], check=True, capture_output=True)
        with open(path, encoding='utf-8') as f:
            return f.read()

    def test_the_template_is_the_tools(self):
        harness.open_page(self.driver, self.url)
        harness.press(self.driver, 'u*8 X*3 <Left>*2 s')
        keys = harness.view_fields(harness.link(self.driver))['keys']
        page = self.module_json('pageTemplatePaths', 80, 0)
        self.assertEqual(page['sheet']['name'], 'a4')
        self.assertIn(f'keys "{keys}"', page['texts'][0]['text'])
        tool = svg_paths(self.tool_svg(keys))
        for ink, prefix in (('cut', 'cut'), ('piece', 'ribbon')):
            lines = [line for line in page['lines'] if line['ink'] == ink]
            self.assertEqual(len(lines), page['pieces'])
            for line in lines:
                name = f"{prefix}-{line['piece']}"
                self.assertIn(name, tool)
                self.assertEqual(len(line['points']), len(tool[name]), name)
                gap = max(abs(a - b) for p, q in zip(line['points'], tool[name]) for a, b in zip(p, q))
                self.assertLess(gap, 0.01, name)
        self.assertEqual(self.module_json('pageTemplatePaths', 80, 1)['sheet']['name'], 'letter')
        self.assertIn('error', self.module_json('pageTemplatePaths', 0.5, 0))

    def test_the_developments_and_no_ribbon(self):
        harness.open_page(self.driver, self.url)
        self.assertEqual(self.module_json('pageFlatRibbon'),
                         {'error': 'no turn is peeled: there is no ribbon to lay flat'})
        rind = self.module_json('pageFlatRind')
        # 36 bands of a sphere of radius 2 without the polar caps: about 4eR.
        self.assertAlmostEqual(rind['length'] / 288.0, 1.0, delta=0.002)
        harness.press(self.driver, 'u*8')
        ribbon = self.module_json('pageFlatRibbon')
        self.assertEqual(ribbon['turns'], 8)
        self.assertEqual(len(ribbon['upper']), 8 * 48 + 1)


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0]])
