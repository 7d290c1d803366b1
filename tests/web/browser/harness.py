"""Runs the browser build in headless Chromium for the web tests.

The built page is served by `python3 -m http.server` on 127.0.0.1, as any
static file server would serve it; Chromium draws WebGL 2 through SwiftShader
on the CPU. The desktop window is 1200x900 with one device pixel per CSS
pixel; the phone is 390x844 CSS pixels with three device pixels to one, and
touch. The canvas's pixels are read from its drawing buffer, at its own size,
and compared with the native shot tool's picture at that size.
"""
import base64
import contextlib
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

CHROMIUM_FLAGS = [
    '--headless=new', '--no-sandbox', '--disable-dev-shm-usage',
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--force-device-scale-factor=1',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--window-size=1200,900',
]

PHONE = {'deviceMetrics': {'width': 390, 'height': 844, 'pixelRatio': 3.0, 'touch': True},
         'userAgent': 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) '
                      'Chrome/156.0 Mobile Safari/537.36'}

# How the tools' key names are sent as real key events.
KEY_NAMES = {'<Up>': Keys.ARROW_UP, '<Down>': Keys.ARROW_DOWN, '<Left>': Keys.ARROW_LEFT,
             '<Right>': Keys.ARROW_RIGHT, '<Space>': Keys.SPACE}


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


@contextlib.contextmanager
def served(folder, log=None):
    """Serves folder on 127.0.0.1; yields the page's address. The server's
    request log goes to the file log, when given."""
    port = free_port()
    log_file = open(log, 'w') if log else subprocess.DEVNULL
    server = subprocess.Popen(
        [sys.executable, '-m', 'http.server', str(port), '--bind', '127.0.0.1',
         '--directory', folder], stdout=subprocess.DEVNULL, stderr=log_file)
    try:
        url = f'http://127.0.0.1:{port}/index.html'
        for _ in range(100):
            try:
                urllib.request.urlopen(url, timeout=1).close()
                break
            except OSError:
                time.sleep(0.1)
        yield url
    finally:
        server.terminate()
        server.wait()
        if log:
            log_file.close()


@contextlib.contextmanager
def chromium(extra_flags=(), phone=False):
    """Headless Chromium: the desktop window, or the phone's screen with phone=True."""
    profile = tempfile.mkdtemp(prefix='zorvel-web-chromium.')
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which('chromium') or '/usr/bin/chromium'
    flags = CHROMIUM_FLAGS + list(extra_flags) + [f'--user-data-dir={profile}']
    if phone:
        flags.remove('--force-device-scale-factor=1')  # it would override the phone's ratio
    for flag in flags:
        options.add_argument(flag)
    if phone:
        options.add_experimental_option('mobileEmulation', PHONE)
    options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
    service = Service(executable_path=shutil.which('chromedriver') or '/usr/bin/chromedriver')
    driver = webdriver.Chrome(service=service, options=options)
    try:
        driver.set_script_timeout(60)
        yield driver
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def downloads_to(driver, folder):
    """Makes folder and has the browser put the page's downloads there, without
    asking; gives folder back."""
    os.makedirs(folder)
    driver.execute_cdp_cmd('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': folder})
    return folder


def open_page(driver, url):
    """Loads the page and waits until the viewer has started (or failed)."""
    driver.get('about:blank')
    driver.get(url)
    WebDriverWait(driver, 60).until(
        lambda d: d.execute_script(
            "return document.body.dataset.ready === 'true' || !document.getElementById('message').hidden"))


def message(driver):
    """The page's message in words, or '' while it shows none."""
    return driver.execute_script(
        "const m = document.getElementById('message'); return m.hidden ? '' : m.textContent;")


def key_events(sequence):
    """The tools' key sequence (no repeats folded away) as selenium keys."""
    keys = []
    for word in sequence.split():
        while word:
            if word.startswith('<'):
                name = word[:word.index('>') + 1]
                key, word = KEY_NAMES[name], word[len(name):]
            else:
                key, word = word[0], word[1:]
            count = 1
            if word.startswith('*'):
                digits = len(word) - len(word[1:].lstrip('0123456789'))
                count, word = int(word[1:digits]), word[digits:]
            keys += [key] * count
    return keys


def press(driver, sequence, wait_for_frames=True):
    """Clicks the canvas to give it the focus, then sends the keys as real key events."""
    canvas = driver.find_element(By.ID, 'canvas')
    ActionChains(driver).click(canvas).perform()
    keys = key_events(sequence)
    for start in range(0, len(keys), 10):
        ActionChains(driver).send_keys(*keys[start:start + 10]).perform()
    if wait_for_frames:
        settle(driver)


def settle(driver):
    """Waits until the picture shows everything sent so far: a still page
    has drawn the frame it owed and draws no more; a spinning one has drawn
    two frames since."""
    driver.execute_async_script(
        "const done = arguments[0];"
        "const first = Module.ccall('pageFrameCount', 'number', [], []);"
        "(function wait() {"
        "  if (!Module._pageFramePending() || Module.ccall('pageFrameCount', 'number', [], []) >= first + 2)"
        "    requestAnimationFrame(() => requestAnimationFrame(() => done()));"
        "  else setTimeout(wait, 5);"
        "})();")


def control(driver, element_id):
    """A control of the page, found by its id, with the menu (or the folded
    group) that holds it opened first, as a person would open it."""
    driver.execute_script(
        "const e = document.getElementById(arguments[0]);"
        "for (let d = e.closest('details'); d; d = d.parentElement.closest('details')) d.open = true;",
        element_id)
    return driver.find_element(By.ID, element_id)


def canvas_size(driver):
    """The canvas's drawing buffer, in device pixels."""
    return tuple(driver.execute_script(
        "const c = document.getElementById('canvas'); return [c.width, c.height];"))


def canvas_shot(driver, path):
    """The canvas's pixels at its own size: the state drawn once more (with
    no spin step) and read in the same moment, as 'save picture' does."""
    data = driver.execute_script(
        "Module._pageDrawStill(); return document.getElementById('canvas').toDataURL('image/png');")
    with open(path, 'wb') as f:
        f.write(base64.b64decode(data.split(',', 1)[1]))


def native_shot(shot_tool, sequence, path, size=(620, 160), view=('--view', 'fit'), angles=None):
    """The shot tool's picture after the keys, at size, seen as view (the
    page's own start, fitted, unless given: ('--zoom', Z, '--shift', 'X,Y')
    or ('--view', 'window')), turned to angles (x, y) when given."""
    command = [shot_tool, '--keys', sequence, '--size', f'{size[0]}x{size[1]}', '--output', path] + list(view)
    if angles is not None:
        command += ['--angles', f'{angles[0]!r},{angles[1]!r}']
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f'shot tool failed for {sequence!r}: {result.stderr}')


def picture(driver):
    """The page's picture transform now: (fitted, zoom, shift x, shift y)."""
    return tuple(driver.execute_script(
        "return [Module._pagePictureFit() !== 0, Module._pagePictureZoom(),"
        "        Module._pagePictureShiftX(), Module._pagePictureShiftY()];"))


def zoom_view(driver):
    """The shot tool's options for the page's zoom and shift now."""
    _, zoom, x, y = picture(driver)
    return ('--zoom', repr(zoom), '--shift', f'{x!r},{y!r}')


def angles(driver):
    return tuple(driver.execute_script("return [Module._pageAngleX(), Module._pageAngleY()];"))


def link(driver):
    """The address "link to this view" gives now, as someone about to take
    it would get it (the page writes it afresh then), or None when the page
    offers no link."""
    return driver.execute_script(
        "const link = document.getElementById('link');"
        "link.dispatchEvent(new PointerEvent('pointerenter'));"
        "return link.getAttribute('href') === null ? null : link.href;")


def view_fields(address):
    """The parts of an address's fragment (keys, angles, spin), decoded."""
    fragment = urllib.parse.urlsplit(address).fragment
    fields = {}
    for part in fragment.split('&') if fragment else []:
        name, _, value = part.partition('=')
        fields[name] = urllib.parse.unquote(value)
    return fields


def panel(driver):
    """The panel's facts as the page shows them: label -> value."""
    return dict(driver.execute_script(
        "return Array.from(document.querySelectorAll('#state dt'))"
        "  .map(dt => [dt.textContent, dt.nextElementSibling.textContent]);"))


def native_panel(scene_program, sequence):
    """The scene in words after the same keys, natively."""
    result = subprocess.run([scene_program, sequence], capture_output=True, text=True, check=True)
    return dict(line.split('\t', 1) for line in result.stdout.splitlines())


def console_errors(driver):
    """Errors in the browser's console since the last call (uncaught ones among them)."""
    return [entry['message'] for entry in driver.get_log('browser') if entry['level'] == 'SEVERE']


@contextlib.contextmanager
def frames_held_at_start(driver):
    """Pages opened meanwhile draw no frame of their own once started (the
    state stays as the start left it) until Module._pageHoldFrames(0): an
    observer added to every new document sees the page mark itself ready, in
    the same task as the start, before any frame."""
    script = driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': """
        new MutationObserver(function (changes, observer) {
          if (document.body && document.body.dataset.ready === 'true') {
            Module._pageHoldFrames(1);
            observer.disconnect();
          }
        }).observe(document, {attributes: true, subtree: true, attributeFilter: ['data-ready']});
    """})
    try:
        yield
    finally:
        driver.execute_cdp_cmd('Page.removeScriptToEvaluateOnNewDocument',
                               {'identifier': script['identifier']})


def compare_tool():
    return '/usr/bin/compare' if os.path.exists('/usr/bin/compare') else 'compare'


def differing_fraction(a, b):
    """Share of pixels that differ beyond 5 % in a channel (ImageMagick's AE with fuzz)."""
    result = subprocess.run([compare_tool(), '-metric', 'AE', '-fuzz', '5%', a, b, 'null:'],
                            capture_output=True, text=True)
    text = result.stderr.strip().split()[0] if result.stderr.strip() else ''
    try:
        differing = float(text)
    except ValueError:
        raise RuntimeError(f'cannot compare {a} and {b}: {result.stderr}')
    size = subprocess.run(['/usr/bin/identify' if os.path.exists('/usr/bin/identify') else 'identify',
                           '-format', '%w %h', a], capture_output=True, text=True, check=True)
    width, height = map(int, size.stdout.split())
    return differing / (width * height)


def arguments():
    """The web build's folder, the native shot tool and the native scene
    program (web_scene_after_keys), from the command line."""
    if len(sys.argv) != 4 or not os.path.isfile(os.path.join(sys.argv[1], 'zorvel-peel.js')):
        sys.exit(f'usage: {sys.argv[0]} BUILD_WEB_DIR SHOT_TOOL SCENE_PROGRAM  '
                 '(build the page with scripts/build-web.sh)')
    return sys.argv[1], sys.argv[2], sys.argv[3]


# Pixels allowed to differ beyond the fuzz between the page and the native shot.
MAX_DIFFERING = 0.01


def work_dir():
    return tempfile.mkdtemp(prefix='zorvel-web-test.')


class ServedPageTest(unittest.TestCase):
    """Tests that share one served page and one Chromium on it. A subclass's
    setUpClass calls serve(web_dir); then cls.url is the page's address,
    cls.driver the browser, cls.work a folder removed at the end, and
    cls.server_log the server's request log when asked for."""

    @classmethod
    def serve(cls, web_dir, log_requests=False):
        cls.work = work_dir()
        cls.server_log = os.path.join(cls.work, 'server.log') if log_requests else None
        cls.session = contextlib.ExitStack()
        cls.url = cls.session.enter_context(served(web_dir, log=cls.server_log))
        cls.driver = cls.session.enter_context(chromium())

    @classmethod
    def tearDownClass(cls):
        cls.session.close()
        shutil.rmtree(cls.work, ignore_errors=True)


KEY_ESCAPE = Keys.ESCAPE
