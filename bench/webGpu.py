#!/usr/bin/env python3
"""The page's frame against the WebGL work it asks for, in headless Chromium.

One page at the desktop window of the tests (a 538x709 canvas), the fruit
spinning, its own frames held; per density:

- recorded: one frame's WebGL calls, by wrapping the WebGL 2 context's
  methods (draws, uploads, uniforms, state), and the bytes a frame uploads
  while the fruit spins (the most over ten frames);
- timed, interleaved in the one page, each frame followed by a one-pixel
  read so that it counts only once the renderer has drawn it:
  - the page's frame (the viewer's frame through the layer and the device);
  - the floor: the recorded calls played back on the same context (the
    page's own programs, uniforms and vertex arrays, the buffers already on
    the GPU): what the renderer has to do, without the page's own work;
  - a bare upload-and-draw: the floor, with the frame's vertices uploaded
    again before the draws, as a layer that uploads every frame would;
- the page's own work: the same frame with the device making no WebGL call
  at all, which leaves the viewer's frame, the layer and the device's
  comparison of the vertices, in WebAssembly and JavaScript; and of it the
  comparing alone, to set beside what uploading costs (bare less floor).

Each figure is the least over the rounds: on a shared machine the slower
rounds measure the other programs.

Usage: bench/webGpu.py [BUILD_WEB_DIR]   (default build-web; build it with scripts/build-web.sh)
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web', 'browser'))
import harness  # noqa: E402

DENSITIES = [('start-up (36 bands, 48 slices)', ''), ('4x (72 bands, 96 slices)', 'W*12 N*2'),
             ('16x (144 bands, 192 slices)', 'W*36 N*6')]
ROUNDS = 12
FRAMES = 8

# Wraps every method of the context: while window.recording is an array,
# each call goes into it with its arguments (views of the module's memory
# copied, as the memory is reused), and upload bytes are counted.
WRAP = """
window.recording = null;
window.uploadedBytes = 0;
const prototype = WebGL2RenderingContext.prototype;
const uploads = new Set(['bufferData', 'bufferSubData', 'texImage2D', 'texSubImage2D', 'texImage3D', 'texSubImage3D']);
function bytesOf(data, srcOffset, length) {
  if (!ArrayBuffer.isView(data)) return 0;
  const element = data.BYTES_PER_ELEMENT || 1;
  return length ? length * element : data.byteLength - (srcOffset || 0) * element;
}
for (const name of Object.getOwnPropertyNames(prototype)) {
  const descriptor = Object.getOwnPropertyDescriptor(prototype, name);
  if (typeof descriptor.value !== 'function' || name === 'constructor') continue;
  const original = descriptor.value;
  prototype[name] = function (...args) {
    if (name === 'bufferData' || name === 'bufferSubData')
      window.uploadedBytes += bytesOf(args[name === 'bufferData' ? 1 : 2], args[3], args[4]);
    if (window.recording) {
      let copied = args;
      if (name === 'bufferData' || name === 'bufferSubData') {
        // The bytes themselves, as (target, [offset,] data, usage).
        const at = name === 'bufferData' ? 1 : 2, data = args[at];
        if (ArrayBuffer.isView(data)) {
          const element = data.BYTES_PER_ELEMENT || 1;
          const first = (args[3] || 0) * element;
          const length = args[4] ? args[4] * element : data.byteLength - first;
          copied = args.slice(0, at).concat([new Uint8Array(data.buffer, data.byteOffset + first, length).slice()]);
          if (name === 'bufferData') copied.push(args[2]);
        }
      } else {
        copied = args.map(a => ArrayBuffer.isView(a) ? a.slice() : a);
      }
      window.recording.push([name, copied, uploads.has(name)]);
    }
    return original.apply(this, args);
  };
}
"""

SETUP = """
Module._pageHoldFrames(1);
Module.ccall('pagePressKey', 'string', ['number', 'number'], [97, 0]);   // a: spin
Module.ccall('pagePressKey', 'string', ['number', 'number'], [100, 1]);  // Left: faster
window.gl = document.getElementById('canvas').getContext('webgl2');
window.pixel = new Uint8Array(4);
window.waitForRenderer = () => gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
for (let i = 0; i < 3; ++i) { Module._pageDrawFrame(1); waitForRenderer(); }
// The most a spinning frame uploads, over ten frames.
let most = 0;
for (let i = 0; i < 10; ++i) {
  window.uploadedBytes = 0;
  Module._pageDrawFrame(1);
  most = Math.max(most, window.uploadedBytes);
}
waitForRenderer();
// One frame's calls, with the vertices uploaded whole: W and w give the
// same mesh again, of another size for a frame in between.
Module.ccall('pagePressKey', 'string', ['number', 'number'], [87, 0]);
Module._pageDrawFrame(1);
waitForRenderer();
Module.ccall('pagePressKey', 'string', ['number', 'number'], [119, 0]);
window.recording = [];
Module._pageDrawFrame(1);
window.calls = window.recording.filter(([name]) =>
    !['fenceSync', 'clientWaitSync', 'deleteSync', 'readPixels', 'flush', 'getError'].includes(name));
window.recording = null;
waitForRenderer();
let draws = 0, vertices = 0, bytes = 0;
for (const [name, args, upload] of calls) {
  if (name === 'drawArrays') { draws += 1; vertices += args[2]; }
  if (name === 'drawElements') { draws += 1; vertices += args[1]; }
  if (upload) bytes += args.find(a => ArrayBuffer.isView(a)).byteLength;
}
return [most, draws, vertices, bytes, calls.length];
"""

TIME = """
const [kind, frames] = arguments;
const play = (withUploads) => {
  for (const [name, args, upload] of calls)
    if (withUploads || !upload) gl[name](...args);
};
const frame = {
  page: () => Module._pageDrawFrame(1),
  floor: () => play(false),
  bare: () => play(true),
  own: () => Module._pageDrawFrame(0),
}[kind];
frame(); waitForRenderer();
Module.ccall('pageResetFrameTimes', null, [], []);
const start = performance.now();
for (let i = 0; i < frames; ++i) {
  frame();
  if (kind !== 'own') waitForRenderer();
}
// A layer without a store compares nothing.
const compared = Module._pageCompareMilliseconds ? Module._pageCompareMilliseconds() / frames : 0;
return [(performance.now() - start) / frames, compared];
"""


def main():
    web_dir = sys.argv[1] if len(sys.argv) > 1 else 'build-web'
    print('| density | draws a frame | vertices drawn | vertex bytes | bytes uploaded while spinning | comparing ms '
          '| page\'s frame ms '
          '| floor ms | page / floor | bare upload-and-draw ms | bare / floor | page\'s own ms | own / page |')
    print('| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |')
    with harness.served(web_dir) as url, harness.chromium() as driver:
        driver.set_script_timeout(600)
        driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': WRAP})
        for name, keys in DENSITIES:
            harness.open_page(driver, url + ('#keys=' + keys.replace(' ', '%20') if keys else ''))
            harness.settle(driver)
            spinning, draws, vertices, held, _ = driver.execute_script(SETUP)
            best = {}
            kinds = ['page', 'floor', 'bare', 'own']
            for round_ in range(ROUNDS):
                # Each kind first in turn, so that no kind always follows another.
                for kind in kinds[round_ % 4:] + kinds[:round_ % 4]:
                    frames = FRAMES * (4 if kind == 'own' else 1)
                    took, compared = driver.execute_script(TIME, kind, frames)
                    best[kind] = min(best.get(kind, 1e9), took)
                    if kind == 'own':
                        best['compare'] = min(best.get('compare', 1e9), compared)
            errors = harness.console_errors(driver)
            if errors:
                sys.exit(f'{name}: the page reported errors: {errors}')
            page, floor, bare, own = best['page'], best['floor'], best['bare'], best['own']
            print(f'| {name} | {draws} | {vertices:,} | {held:,} | {spinning:,} | {best["compare"]:.3f} | {page:.2f} | {floor:.2f} | {page / floor:.2f}x '
                  f'| {bare:.2f} | {bare / floor:.2f}x | {own:.3f} | {own / page:.1%} |', flush=True)


if __name__ == '__main__':
    main()
