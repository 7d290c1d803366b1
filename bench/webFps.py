#!/usr/bin/env python3
"""Frames per second of the browser build in headless Chromium (SwiftShader).

Two measurements for each density:
- free-running: the viewer's own idle loop draws as fast as it can for a few
  seconds; frames drawn / wall time (after waiting for WebGL to finish).
- split: frames drawn one at a time, each followed by glFinish, for the
  whole frame's time and the part spent inside WebGL calls (which wait
  whenever Chromium's GPU process is behind); then the same frames with the
  device dropping its draws, which leaves the page's own work alone (the
  viewer's frame and the fixed-function layer in WebAssembly). Timing the
  page's part inside full frames would count the renderer too: it works on
  the first strips while the page computes the next ones, on the same cores.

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


def main():
    web_dir = sys.argv[1] if len(sys.argv) > 1 else 'build-web'
    with harness.served(web_dir) as url, harness.chromium() as driver:
        driver.set_script_timeout(120)
        print('| density | free-running fps | ms a frame (split) | in WebGL calls ms | page\'s own ms | page\'s share |')
        print('| --- | ---: | ---: | ---: | ---: | ---: |')
        for name, keys in DENSITIES:
            harness.open_page(driver, url + ('#keys=' + keys.replace(' ', '%20') if keys else ''))
            harness.settle(driver)
            fps = max(1000 * frames / elapsed for frames, elapsed, _ in
                      (driver.execute_async_script(FREE_RUNNING, SECONDS) for _ in range(REPEATS)))
            runs = [driver.execute_script(SPLIT, SPLIT_FRAMES) for _ in range(REPEATS)]
            total = min(run[0] for run in runs)
            webgl = min(run[2] for run in runs)
            own = min(run[1] for run in runs)
            n = SPLIT_FRAMES
            print(f'| {name} | {fps:.1f} | {total / n:.2f} | {webgl / n:.2f} | {own / n:.2f} | '
                  f'{own / total:.0%} |', flush=True)


if __name__ == '__main__':
    main()
