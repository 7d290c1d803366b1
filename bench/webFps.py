#!/usr/bin/env python3
"""Frames per second of the browser build in headless Chromium (SwiftShader).

Two measurements for each density:
- free-running: the viewer's own idle loop draws as fast as it can for a few
  seconds; frames drawn / wall time (after waiting for WebGL to finish).
- split: frames drawn one at a time, each followed by glFinish. A frame's
  time is the page's own work (display() minus its WebGL calls: the viewer's
  frame and the fixed-function layer in WebAssembly) plus the renderer's
  (the WebGL calls, which wait whenever Chromium's GPU process is behind,
  and the final glFinish: command transfer, SwiftShader's vertex and pixel
  work).

Each measurement is taken three times and the fastest kept: on a shared
machine the slower runs measure the other programs.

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

FREE_RUNNING = """
const seconds = arguments[0], done = arguments[1];
Module.ccall('pageResetFrameTimes', null, [], []);
const start = performance.now();
setTimeout(() => {
  Module.ccall('pageFinishDrawing', null, [], []);
  const elapsed = performance.now() - start;
  done([Module.ccall('pageFrameCount', 'number', [], []), elapsed,
        Module.ccall('pageDisplayMilliseconds', 'number', [], [])]);
}, seconds * 1000);
"""

SPLIT = """
const frames = arguments[0];
Module.ccall('pageFinishDrawing', null, [], []);
Module.ccall('pageResetFrameTimes', null, [], []);
let finish = 0;
const start = performance.now();
for (let i = 0; i < frames; ++i) {
  Module._pageDrawFrame();
  const t = performance.now();
  Module._pageFinishDrawing();
  finish += performance.now() - t;
}
const elapsed = performance.now() - start;
return [elapsed, Module.ccall('pageDisplayMilliseconds', 'number', [], []),
        Module.ccall('pageWebglMilliseconds', 'number', [], []), finish];
"""


def main():
    web_dir = sys.argv[1] if len(sys.argv) > 1 else 'build-web'
    with harness.served(web_dir) as url, harness.chromium() as driver:
        driver.set_script_timeout(120)
        print('| density | free-running fps | split: ms a frame | page\'s own ms | WebGL calls ms | glFinish ms | page\'s share |')
        print('| --- | ---: | ---: | ---: | ---: | ---: | ---: |')
        for name, keys in DENSITIES:
            harness.open_page(driver, url + ('#keys=' + keys.replace(' ', '%20') if keys else ''))
            harness.settle(driver)
            fps = max(1000 * frames / elapsed for frames, elapsed, _ in
                      (driver.execute_async_script(FREE_RUNNING, SECONDS) for _ in range(REPEATS)))
            total, display, webgl, finish = min(
                (driver.execute_script(SPLIT, SPLIT_FRAMES) for _ in range(REPEATS)), key=lambda run: run[0])
            own = display - webgl
            n = SPLIT_FRAMES
            print(f'| {name} | {fps:.1f} | {total / n:.2f} | {own / n:.2f} | '
                  f'{webgl / n:.2f} | {finish / n:.2f} | {own / total:.0%} |', flush=True)


if __name__ == '__main__':
    main()
