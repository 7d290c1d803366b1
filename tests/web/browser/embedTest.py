#!/usr/bin/env python3
"""The viewer in another page: picture only (embed=1) in an <iframe> and in
the <zorvel-peel> element, both in a host page of tall text served from
another origin. The wheel over the picture scrolls the host page and zooms
only with Ctrl; a pinch zooms; a tap gives the picture the focus without
scrolling the host. The element's attributes and press() give the shot
tool's picture for the same keys, its state and change events the panel's
figures; postMessage in any other shape, or from another window, changes
nothing. "Share" shows a QR code that decodes to the link of the view.
After one visit the page reloads with the network off, it meets the
installability criteria, a new build replaces the old on the next visit;
the picture-only page passes axe, light and dark.

Usage: embedTest.py BUILD_WEB_DIR SHOT_TOOL SCENE_PROGRAM
"""
import contextlib
import json
import os
import shutil
import subprocess
import sys
import unittest
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'web'))
import pageFiles  # noqa: E402

AXE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'node_modules', 'axe-core', 'axe.min.js')
AUDIT = """
const done = arguments[arguments.length - 1];
axe.run(document, {runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa']}})
  .then(r => done(r.violations.map(v => v.id + ': ' + v.help + ' (' +
                                        v.nodes.map(n => n.target.join(' ')).join(', ') + ')')),
        e => done(['axe failed: ' + e]));
"""
TALL = '<p style="height: 1400px">' + 'A lesson on peeling fruit in one strip. ' * 40 + '</p>'
# The host pages: text, the viewer, more text; the frame's messages are kept.
HOST = """<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>Lesson</title>
<style>body {{ margin: 0 }} #viewer {{ width: 640px; height: 480px; display: block; border: 0 }}</style>
</head><body>{tall}{viewer}{tall}
<script>
window.heard = [];
window.addEventListener('message', e => window.heard.push(e.data));
</script></body></html>"""
FRAME = '<iframe id="viewer" title="The viewer" src="{page}#embed=1&keys=u*3&angles=30,0"></iframe>' \
        '<iframe id="other" title="Another frame" srcdoc="<p>another frame</p>"></iframe>'
ELEMENT = '<script src="{script}"></script><zorvel-peel id="viewer" keys="u*3" angles="30,0"></zorvel-peel>'


def frame_of(driver):
    return driver.execute_script(
        "const v = document.getElementById('viewer'); return v.shadowRoot ? v.shadowRoot.querySelector('iframe') : v;")


class EmbedTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.web_dir, cls.shot_tool, cls.scene_program = harness.arguments()
        cls.work = harness.work_dir()
        cls.session = contextlib.ExitStack()
        cls.page = cls.session.enter_context(harness.served(cls.web_dir))
        hosts = os.path.join(cls.work, 'hosts')
        os.mkdir(hosts)
        script = cls.page.replace(pageFiles.PAGE, pageFiles.ELEMENT)
        for name, viewer in (('frame.html', FRAME.format(page=cls.page)),
                             ('element.html', ELEMENT.format(script=script))):
            with open(os.path.join(hosts, name), 'w') as f:
                f.write(HOST.format(tall=TALL, viewer=viewer))
        cls.host = cls.session.enter_context(harness.served(hosts)).replace('index.html', '')
        cls.driver = cls.session.enter_context(harness.chromium())

    @classmethod
    def tearDownClass(cls):
        cls.session.close()
        shutil.rmtree(cls.work, ignore_errors=True)

    def setUp(self):
        self.driver.switch_to.default_content()

    # --- the host page and its frame ---

    def open_host(self, name):
        d = self.driver
        d.get('about:blank')
        d.get(self.host + name)
        # A frame out of sight draws nothing (the browser holds its frames back).
        d.execute_script("arguments[0].scrollIntoView({block: 'center'});", frame_of(d))
        d.switch_to.frame(frame_of(d))
        WebDriverWait(d, 60).until(lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))
        harness.settle(d)
        d.switch_to.default_content()

    def in_frame(self, script, *args):
        d = self.driver
        d.switch_to.frame(frame_of(d))
        try:
            return d.execute_script(script, *args)
        finally:
            d.switch_to.default_content()

    def zoom(self):
        """The picture's zoom, and whether it is fitted."""
        return tuple(self.in_frame("return [Module._pagePictureZoom(), Module._pagePictureFit() !== 0];"))

    def frame_point(self):
        box = self.driver.execute_script(
            "const r = arguments[0].getBoundingClientRect(); return [r.left, r.top, r.width, r.height];",
            frame_of(self.driver))
        return box[0] + box[2] / 2, box[1] + box[3] / 3

    def wheel(self, modifiers=0):
        x, y = self.frame_point()
        self.driver.execute_cdp_cmd('Input.dispatchMouseEvent', {
            'type': 'mouseWheel', 'x': x, 'y': y, 'deltaX': 0, 'deltaY': 200, 'modifiers': modifiers})
        self.driver.execute_script("return new Promise(r => setTimeout(r, 300));")

    def scroll_y(self):
        return self.driver.execute_script("return scrollY;")

    def test_wheel_scrolls_the_host_ctrl_and_pinch_zoom_a_tap_focuses_in_place(self):
        d = self.driver
        for host in ('frame.html', 'element.html'):
            with self.subTest(host=host):
                self.open_host(host)
                d.execute_script("window.scrollTo(0, 1400 - 200);")
                before = self.scroll_y()
                fitted = self.zoom()
                self.assertTrue(fitted[1])
                self.wheel()
                self.assertGreater(self.scroll_y(), before)
                self.assertEqual(self.zoom(), fitted, 'the picture stays fitted')
                self.assertIn('Ctrl', self.in_frame("return document.getElementById('wheel-note').textContent;"))
                before = self.scroll_y()
                self.wheel(modifiers=2)  # Ctrl
                self.assertEqual(self.scroll_y(), before)
                zoomed, fit = self.zoom()
                self.assertFalse(fit)
                self.assertLess(zoomed, fitted[0] * 0.8)  # the wheel down zooms out
                # Two fingers moving apart zoom in; the host stays put. (The
                # browser's emulated touches reach the frame in the first page
                # of a session only; the element's frame is the same page.)
                if host == 'frame.html':
                    d.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 2})
                    x, y = self.frame_point()
                    for kind, spread in (('touchStart', 40), ('touchMove', 80), ('touchMove', 120), ('touchEnd', 0)):
                        points = [] if kind == 'touchEnd' else [{'x': x - spread, 'y': y, 'id': 0},
                                                                {'x': x + spread, 'y': y, 'id': 1}]
                        d.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': kind, 'touchPoints': points})
                    d.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': False})
                    self.assertGreater(self.zoom()[0], zoomed * 2)
                    self.assertEqual(self.scroll_y(), before)
                # The frame's top edge at the window's bottom: a click there
                # focuses the picture and scrolls nothing.
                d.execute_script("window.scrollTo(0, 1400 - innerHeight + 60);")
                before = self.scroll_y()
                box = d.execute_script("const r = arguments[0].getBoundingClientRect();"
                                       "return [r.left, r.top, innerHeight];", frame_of(d))
                self.assertLess(box[1], box[2])
                for kind in ('mousePressed', 'mouseReleased'):
                    d.execute_cdp_cmd('Input.dispatchMouseEvent', {'type': kind, 'x': box[0] + 300,
                                                                   'y': (box[1] + box[2]) / 2,
                                                                   'button': 'left', 'clickCount': 1})
                self.assertEqual(self.scroll_y(), before)
                self.assertTrue(self.in_frame("return document.activeElement === document.getElementById('canvas');"))

    def test_element_attributes_press_state_and_change_events(self):
        d = self.driver
        self.open_host('element.html')
        d.execute_script("window.changes = []; const v = document.getElementById('viewer');"
                         "v.addEventListener('change', e => window.changes.push(e.detail));"
                         "v.setAttribute('keys', 'u*8'); v.setAttribute('view', 'window');")
        WebDriverWait(d, 60).until(lambda d: d.execute_script(
            "const v = document.getElementById('viewer');"
            "return v.ready && v.state && v.state['Turns peeled'].startsWith('8 ');"))
        d.execute_script("document.getElementById('viewer').press('d'); document.getElementById('viewer').press('p');")
        WebDriverWait(d, 30).until(lambda d: d.execute_script(
            "const s = document.getElementById('viewer').state; return s['Surfaces'] === 'outlines';"))
        d.switch_to.frame(frame_of(d))
        harness.settle(d)
        size = harness.canvas_size(d)
        page_panel = harness.panel(d)
        harness.canvas_shot(d, os.path.join(self.work, 'element.png'))
        d.switch_to.default_content()
        harness.native_shot(self.shot_tool, 'u*8 d p', os.path.join(self.work, 'native.png'), size=size,
                            view=('--view', 'window'), angles=(30, 0))
        self.assertLess(harness.differing_fraction(os.path.join(self.work, 'element.png'),
                                                   os.path.join(self.work, 'native.png')), harness.MAX_DIFFERING)
        state = d.execute_script("return document.getElementById('viewer').state;")
        self.assertEqual(state, page_panel)
        self.assertEqual(state, harness.native_panel(self.scene_program, 'u*8 d p'))
        self.assertEqual(d.execute_script("return window.changes[window.changes.length - 1];"), state)

    def test_messages_in_the_documented_shape_only(self):
        d = self.driver
        self.open_host('frame.html')
        post = "document.getElementById('viewer').contentWindow.postMessage(arguments[0], '*');"
        settle = "return new Promise(r => setTimeout(r, 300));"
        d.execute_script(post, {'zorvelPeel': 1, 'type': 'state?'})
        d.execute_script(settle)
        heard = d.execute_script("return window.heard;")
        self.assertEqual(heard[-1]['type'], 'state')
        self.assertTrue(heard[-1]['ready'])
        self.assertEqual(heard[-1]['state']['Turns peeled'], '3 of at most 16')

        def sequence():
            return self.in_frame("return [Module.ccall('pageKeySequence', 'string', [], []),"
                                 " document.getElementById('state').textContent];")
        before = sequence()
        d.execute_script("window.heard = [];")
        for message in [
                {'type': 'press', 'key': 'u'},                                   # no marker
                {'zorvelPeel': '1', 'type': 'press', 'key': 'u'},
                {'zorvelPeel': 1, 'type': 'press', 'key': 'u', 'then': 'p'},     # more than the shape
                {'zorvelPeel': 1, 'type': 'press', 'key': 'uu'},
                {'zorvelPeel': 1, 'type': 'press', 'key': 'u*2'},
                {'zorvelPeel': 1, 'type': 'press', 'key': '<Esc>'},
                {'zorvelPeel': 1, 'type': 'press', 'key': ['u']},
                {'zorvelPeel': 1, 'type': 'press', 'key': "'); Module._pageEnd(); ('"},
                {'zorvelPeel': 1, 'type': 'Press', 'key': 'u'},
                {'zorvelPeel': 1, 'type': 'constructor', 'key': 'u'},
                {'zorvelPeel': 1, 'type': '__proto__'},
                ['press', 'u'], 'press u', None, 42]:
            d.execute_script(post, message)
        # Another frame of the host posts a well-formed press: not the parent.
        d.execute_script("frames[1].eval(\"parent.frames[0].postMessage({zorvelPeel: 1, type: 'press', key: 'u'}, '*')\");")
        d.execute_script(settle)
        self.assertEqual(sequence(), before)
        self.assertEqual(d.execute_script("return window.heard;"), [])
        # The same press from the host itself is taken, and heard of.
        d.execute_script(post, {'zorvelPeel': 1, 'type': 'press', 'key': 'u'})
        WebDriverWait(d, 10).until(lambda d: d.execute_script(
            "return window.heard.some(m => m.type === 'change' && m.state['Turns peeled'] === '4 of at most 16');"))
        self.assertEqual(self.in_frame("return Module.ccall('pageKeySequence', 'string', [], []);"), 'u*4')
        # A key by its name.
        d.execute_script(post, {'zorvelPeel': 1, 'type': 'press', 'key': '<Left>'})
        d.execute_script(settle)
        self.assertEqual(self.in_frame("return Module.ccall('pageKeySequence', 'string', [], []);"), 'u*4 <Left>')

    # --- the whole page: share, offline, install, audit ---

    def test_share_shows_a_qr_code_of_the_link_and_a_frame_snippet(self):
        d = self.driver
        harness.open_page(d, self.page + '#keys=u*5&angles=20,-30')
        harness.control(d, 'share-button').click()
        link = d.find_element(By.ID, 'share-link').get_attribute('value')
        self.assertEqual(link, harness.link(d))
        code = d.execute_script("return document.getElementById('share-code').toDataURL('image/png');")
        path = os.path.join(self.work, 'code.png')
        with open(path, 'wb') as f:
            f.write(__import__('base64').b64decode(code.split(',', 1)[1]))
        width = d.execute_script("return document.getElementById('share-code').getBoundingClientRect().width;")
        self.assertGreaterEqual(width, 300)
        decoded = subprocess.run(['zbarimg', '--raw', '-q', path], capture_output=True, text=True, check=True)
        self.assertEqual(decoded.stdout.strip(), link)
        snippet = d.find_element(By.ID, 'share-snippet').get_attribute('value')
        self.assertIn('<iframe src="' + link.replace('#', '#embed=1&').replace('&', '&amp;') + '"', snippet)
        # The link opens the same view.
        harness.open_page(d, link)
        self.assertEqual(harness.view_fields(harness.link(d)), harness.view_fields(link))

    def test_offline_install_and_a_new_build_on_the_next_visit(self):
        d = self.driver
        folder = os.path.join(self.work, 'served')
        os.mkdir(folder)
        for name in pageFiles.SERVED:
            if name != pageFiles.ONE_FILE_PAGE:
                shutil.copy(os.path.join(self.web_dir, name), folder)
        with harness.served(folder) as url:
            harness.open_page(d, url + '#keys=u*4')
            d.execute_script("return navigator.serviceWorker.ready;")
            self.assertEqual(d.execute_cdp_cmd('Page.getInstallabilityErrors', {})['installabilityErrors'], [])
            manifest = json.loads(d.execute_cdp_cmd('Page.getAppManifest', {})['data'])
            self.assertEqual((manifest['name'], manifest['display']), ('Zorvel Peel', 'standalone'))
            self.assertTrue(manifest['start_url'])
            for icon in manifest['icons']:
                with urllib.request.urlopen(url.replace(pageFiles.PAGE, icon['src'])) as answer:
                    self.assertEqual(answer.headers['Content-Type'], 'image/png')
                    png = answer.read()
                size = int.from_bytes(png[16:20], 'big'), int.from_bytes(png[20:24], 'big')
                self.assertEqual(f'{size[0]}x{size[1]}', icon['sizes'])
            self.assertEqual(sorted(icon['sizes'] for icon in manifest['icons']), ['192x192', '512x512'])
            colours = d.execute_script(
                "return Array.from(document.querySelectorAll('meta[name=theme-color]')).map(m => m.media);")
            self.assertEqual(sorted(colours), ['(prefers-color-scheme: dark)', '(prefers-color-scheme: light)'])
            oembed_link = d.execute_script(
                "return document.querySelector('link[type=\"application/json+oembed\"]').href;")
            with urllib.request.urlopen(oembed_link) as answer:
                oembed = json.load(answer)
            self.assertEqual((oembed['version'], oembed['type']), ('1.0', 'rich'))
            self.assertIn('#embed=1', oembed['html'])
            self.assertIn(f'width="{oembed["width"]}" height="{oembed["height"]}"', oembed['html'])

            d.execute_script("return new Promise(r => navigator.serviceWorker.controller ? r() :"
                             " navigator.serviceWorker.addEventListener('controllerchange', r));")
            first = d.execute_script("return caches.keys();")
            with self.offline():
                harness.open_page(d, url + '#keys=u*4')
                self.assertEqual(harness.message(d), '')
                harness.canvas_shot(d, os.path.join(self.work, 'offline.png'))
            harness.native_shot(self.shot_tool, 'u*4', os.path.join(self.work, 'offline-native.png'),
                                size=harness.canvas_size(d))
            self.assertLess(harness.differing_fraction(os.path.join(self.work, 'offline.png'),
                                                       os.path.join(self.work, 'offline-native.png')),
                            harness.MAX_DIFFERING)

            # A new build: another style and another worker.
            with open(os.path.join(folder, pageFiles.STYLE), 'a') as f:
                f.write('\nbody { --new-build: 1; }\n')
            worker = os.path.join(folder, pageFiles.SERVICE_WORKER)
            with open(worker) as f:
                text = f.read()
            with open(worker, 'w') as f:
                f.write(text.replace('const build = "', 'const build = "new-'))
            harness.open_page(d, url)
            # The new worker's cache, and only it. The visit asks for the
            # worker again; asking once more while waiting keeps a loaded
            # machine from leaving it to the browser's own timing.
            def replaced(d):
                keys = d.execute_script("return caches.keys();")
                if len(keys) == 1 and keys != first:
                    return True
                d.execute_script("navigator.serviceWorker.getRegistration().then(r => r && r.update());")
                harness.open_page(d, url)  # and visit again
                return False
            WebDriverWait(d, 90, poll_frequency=3).until(replaced)
            with self.offline():
                harness.open_page(d, url)
                self.assertEqual(d.execute_script(
                    "return getComputedStyle(document.body).getPropertyValue('--new-build').trim();"), '1')

    @contextlib.contextmanager
    def offline(self):
        d = self.driver
        d.execute_cdp_cmd('Network.enable', {})
        d.execute_cdp_cmd('Network.emulateNetworkConditions', {
            'offline': True, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1})
        try:
            yield
        finally:
            d.execute_cdp_cmd('Network.emulateNetworkConditions', {
                'offline': False, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1})
            # The emulation can stay on a service worker that ran meanwhile, so
            # that its next fetches still fail; stopped, as a browser stops an
            # idle one, the next visit starts it again on the real network.
            d.execute_cdp_cmd('ServiceWorker.enable', {})
            d.execute_cdp_cmd('ServiceWorker.stopAllWorkers', {})

    def test_picture_only_page_fills_its_frame_and_passes_axe_light_and_dark(self):
        d = self.driver
        with open(AXE, encoding='utf-8') as f:
            axe = f.read()
        harness.open_page(d, self.page + '#embed=1&keys=u*2')
        shown = d.execute_script(
            "return ['h1', '#state-panel', '#key-table', '#save'].filter(s => document.querySelector(s).offsetParent);")
        self.assertEqual(shown, [])
        sizes = d.execute_script(
            "const c = document.getElementById('canvas').getBoundingClientRect();"
            "const b = document.getElementById('bar').getBoundingClientRect();"
            "return [c.width, b.bottom, innerWidth, innerHeight, document.documentElement.scrollHeight];")
        self.assertGreater(sizes[0], sizes[2] - 10)
        self.assertLessEqual(sizes[1], sizes[3])
        self.assertLessEqual(sizes[4], sizes[3])
        try:
            for scheme in ('light', 'dark'):
                with self.subTest(scheme=scheme):
                    d.execute_cdp_cmd('Emulation.setEmulatedMedia',
                                      {'features': [{'name': 'prefers-color-scheme', 'value': scheme}]})
                    d.execute_script(axe)
                    self.assertEqual(d.execute_async_script(AUDIT), [])
                    harness.control(d, 'share-button').click()
                    self.assertEqual(d.execute_async_script(AUDIT), [])
                    d.execute_script("document.getElementById('share').close();")
        finally:
            d.execute_cdp_cmd('Emulation.setEmulatedMedia', {'features': []})


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
