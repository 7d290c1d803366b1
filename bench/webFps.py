#!/usr/bin/env python3
"""Frames per second of the browser build in headless Chromium (SwiftShader).

Two measurements for each density:
- free-running: the viewer's own idle loop draws as fast as it can for a few
  seconds (with the spin on: a still page draws nothing); frames drawn / wall time (after waiting for WebGL to finish), and
  frames shown: the browser takes a new picture of the canvas only at the
  page's animation frames, so those with a frame drawn since the one before
  show one, and the frames drawn in between are never seen.
- split: frames drawn one at a time, each followed by glFinish, for the
  whole frame's time and the part spent inside WebGL calls (which wait
  whenever Chromium's GPU process is behind); then the same frames with the
  device dropping its draws, which leaves the page's own work alone (the
  viewer's frame and the fixed-function layer in WebAssembly). Timing the
  page's part inside full frames would count the renderer too: it works on
  the first strips while the page computes the next ones, on the same cores.

Then, at the page's own desktop size, the views a person makes: a drag (the
pointer events the page turns into angles, about one a frame, while the
viewer draws), the fitted picture of 16 turns peeled (free-running), and the
peel played on the timeline, alone and while dragged.

Each measurement is taken three times and the fastest kept: on a shared
machine the slower runs measure the other programs.

Three sizes of the canvas: the page's own at the desktop window of the tests
(1200x900), the phone of the tests (390x844 CSS pixels, 3 device pixels to
one: the canvas's drawing buffer is three times its CSS size each way), and
the desktop window's 620x160, set on the canvas's style.

Usage: bench/webFps.py [BUILD_WEB_DIR]   (default build-web; build it with scripts/build-web.sh)
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web', 'browser'))
import harness  # noqa: E402

DENSITIES = [('default (36 bands, 48 slices)', ''), ('4x (72 bands, 96 slices)', 'W*12 N*2')]
SECONDS = 5
SPLIT_FRAMES = 150
REPEATS = 3

# Counts the frames shown from now on (the animation frames with a frame
# drawn since the one before) in counter.shown, until counter.on is false.
COUNT_SHOWN = """
const counter = {shown: 0, on: true};
let lastDrawn = Module.ccall('pageFrameCount', 'number', [], []);
(function animationFrame() {
  if (!counter.on)
    return;
  const drawn = Module.ccall('pageFrameCount', 'number', [], []);
  if (drawn !== lastDrawn) {
    counter.shown += 1;
    lastDrawn = drawn;
  }
  requestAnimationFrame(animationFrame);
})();
"""

FREE_RUNNING = """
const seconds = arguments[0], done = arguments[1];
const spinAt = [Module._pageAngleX(), Module._pageAngleY()];
Module._pageSetView(spinAt[0], spinAt[1], 1);
Module.ccall('pageResetFrameTimes', null, [], []);
""" + COUNT_SHOWN + """
const start = performance.now();
setTimeout(() => {
  counter.on = false;
  Module._pageSetView(spinAt[0], spinAt[1], 0);
  Module.ccall('pageFinishDrawing', null, [], []);
  const elapsed = performance.now() - start;
  done([Module.ccall('pageFrameCount', 'number', [], []), elapsed,
        Module.ccall('pageDisplayMilliseconds', 'number', [], []), counter.shown]);
}, seconds * 1000);
"""

SPLIT = """
const frames = arguments[0];
Module.ccall('pageFinishDrawing', null, [], []);
Module.ccall('pageResetFrameTimes', null, [], []);
let start = performance.now();
for (let i = 0; i < frames; ++i) {
  Module._pageDrawFrame(1);
  Module._pageFinishDrawing();
}
const elapsed = performance.now() - start;
const webgl = Module.ccall('pageWebglMilliseconds', 'number', [], []);
Module.ccall('pageResetFrameTimes', null, [], []);
for (let i = 0; i < frames; ++i)
  Module._pageDrawFrame(0);
const own = Module.ccall('pageDisplayMilliseconds', 'number', [], []);
return [elapsed, own, webgl];
"""


# A style sheet rule, not the canvas's own style, which GLUT clears on every resize.
FIXED_SIZE = """
const rule = document.createElement('style');
rule.textContent = '#canvas { width: 620px !important; height: 160px !important; ' +
                   'aspect-ratio: auto !important; max-width: none !important; }';
document.head.appendChild(rule);
"""

SIZES = [('page, desktop', False, False), ('page, phone', True, False), ('620x160', False, True)]


# A drag of SECONDS seconds: a pointer move every 16 ms, as a mouse gives
# them, sent as real pointer events to the canvas; frames drawn meanwhile.
DRAG = """
const seconds = arguments[0], done = arguments[1];
const canvas = document.getElementById('canvas');
const box = canvas.getBoundingClientRect();
const at = (x, y) => ({clientX: box.left + x, clientY: box.top + y, pointerId: 1, pointerType: 'mouse',
                       button: 0, buttons: 1, bubbles: true, isPrimary: true});
canvas.dispatchEvent(new PointerEvent('pointerdown', at(box.width / 2, box.height / 2)));
Module.ccall('pageResetFrameTimes', null, [], []);
""" + COUNT_SHOWN + """
const start = performance.now();
let moves = 0, handling = 0;
const timer = setInterval(() => {
  moves += 1;
  const x = box.width / 2 + 100 * Math.sin(moves / 20), y = box.height / 2 + 60 * Math.cos(moves / 25);
  const before = performance.now();
  canvas.dispatchEvent(new PointerEvent('pointermove', at(x, y)));
  handling += performance.now() - before;
  if (performance.now() - start >= seconds * 1000) {
    clearInterval(timer);
    counter.on = false;
    canvas.dispatchEvent(new PointerEvent('pointerup', at(x, y)));
    Module.ccall('pageFinishDrawing', null, [], []);
    done([Module.ccall('pageFrameCount', 'number', [], []), performance.now() - start, handling / moves,
          counter.shown]);
  }
}, 16);
"""


# The timeline playing the peel for SECONDS seconds (2 turns a second, back
# and forth, from the opening view), with a drag too when asked: each frame
# peels or lays back a column or more, rebuilding the mesh.
PLAY = """
const seconds = arguments[0], dragging = arguments[1], done = arguments[2];
const canvas = document.getElementById('canvas');
const box = canvas.getBoundingClientRect();
const at = (x, y) => ({clientX: box.left + x, clientY: box.top + y, pointerId: 1, pointerType: 'mouse',
                       button: 0, buttons: 1, bubbles: true, isPrimary: true});
Module._pageSetPeel(0);
Module.ccall('pageResetFrameTimes', null, [], []);
""" + COUNT_SHOWN + """
const play = document.getElementById('play');
play.click();
if (dragging)
  canvas.dispatchEvent(new PointerEvent('pointerdown', at(box.width / 2, box.height / 2)));
const start = performance.now();
let moves = 0;
const timer = setInterval(() => {
  moves += 1;
  if (dragging)
    canvas.dispatchEvent(new PointerEvent('pointermove', at(box.width / 2 + 100 * Math.sin(moves / 20),
                                                            box.height / 2 + 60 * Math.cos(moves / 25))));
  if (performance.now() - start >= seconds * 1000) {
    clearInterval(timer);
    play.click();
    counter.on = false;
    if (dragging)
      canvas.dispatchEvent(new PointerEvent('pointerup', at(box.width / 2, box.height / 2)));
    Module.ccall('pageFinishDrawing', null, [], []);
    done([Module.ccall('pageFrameCount', 'number', [], []), performance.now() - start, 0, counter.shown]);
  }
}, 16);
"""


def measure_views(web_dir):
    """The drag, the fitted 16-turn view and the peel played (alone and
    while dragging), at the page's desktop size."""
    print()
    print('| view, page desktop | canvas | frames drawn a second | frames shown a second '
          '| page\'s handling of a pointer move, ms |')
    print('| --- | --- | ---: | ---: | ---: |')
    with harness.served(web_dir) as url, harness.chromium() as driver:
        driver.set_script_timeout(120)
        harness.open_page(driver, url + '#keys=u*4')
        harness.settle(driver)
        size = harness.canvas_size(driver)
        runs = [driver.execute_async_script(DRAG, SECONDS) for _ in range(REPEATS)]
        frames, elapsed, handling, shown = max(runs, key=lambda run: run[0] / run[1])
        print(f'| drag (4 turns peeled) | {size[0]}x{size[1]} | {1000 * frames / elapsed:.1f} '
              f'| {1000 * shown / elapsed:.1f} | {handling:.3f} |', flush=True)
        harness.open_page(driver, url + '#keys=u*16')
        harness.settle(driver)
        free = [driver.execute_async_script(FREE_RUNNING, SECONDS) for _ in range(REPEATS)]
        frames, elapsed, _, shown = max(free, key=lambda run: run[0] / run[1])
        fps, shown = 1000 * frames / elapsed, 1000 * shown / elapsed
        print(f'| fitted, 16 turns peeled | {size[0]}x{size[1]} | {fps:.1f} | {shown:.1f} | - |', flush=True)
        harness.open_page(driver, url)
        harness.settle(driver)
        for name, dragging in [('the peel played', False), ('the peel played, dragged', True)]:
            runs = [driver.execute_async_script(PLAY, SECONDS, dragging) for _ in range(REPEATS)]
            frames, elapsed, _, shown = max(runs, key=lambda run: run[0] / run[1])
            print(f'| {name} | {size[0]}x{size[1]} | {1000 * frames / elapsed:.1f} '
                  f'| {1000 * shown / elapsed:.1f} | - |', flush=True)


def main():
    web_dir = sys.argv[1] if len(sys.argv) > 1 else 'build-web'
    print('| canvas (drawing buffer) | density | frames drawn a second | frames shown a second | ms a frame (split) '
          '| in WebGL calls ms | page\'s own ms | page\'s share |')
    print('| --- | --- | ---: | ---: | ---: | ---: | ---: | ---: |')
    for size_name, phone, fixed in SIZES:
        with harness.served(web_dir) as url, harness.chromium(phone=phone) as driver:
            measure(driver, url, size_name, fixed)
    measure_views(web_dir)


def measure(driver, url, size_name, fixed):
    driver.set_script_timeout(120)
    for name, keys in DENSITIES:
        harness.open_page(driver, url + ('#keys=' + keys.replace(' ', '%20') if keys else ''))
        if fixed:
            driver.execute_script(FIXED_SIZE)
        harness.settle(driver)
        width, height = driver.execute_script(
            "const c = document.getElementById('canvas'); return [c.width, c.height];")
        free = [driver.execute_async_script(FREE_RUNNING, SECONDS) for _ in range(REPEATS)]
        frames, elapsed, _, shown = max(free, key=lambda run: run[0] / run[1])
        fps, shown = 1000 * frames / elapsed, 1000 * shown / elapsed
        runs = [driver.execute_script(SPLIT, SPLIT_FRAMES) for _ in range(REPEATS)]
        total = min(run[0] for run in runs)
        webgl = min(run[2] for run in runs)
        own = min(run[1] for run in runs)
        n = SPLIT_FRAMES
        print(f'| {size_name} ({width}x{height}) | {name} | {fps:.1f} | {shown:.1f} | {total / n:.2f} | {webgl / n:.2f} '
              f'| {own / n:.2f} | {own / total:.0%} |', flush=True)


if __name__ == '__main__':
    main()
