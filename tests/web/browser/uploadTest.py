#!/usr/bin/env python3
"""The page uploads the mesh's vertices once: while the fruit spins over the
same mesh a frame uploads nothing, and a key that rebuilds the mesh uploads
it once, in the next frame. The bytes are counted by wrapping the WebGL 2
context's upload calls in the page before it starts; the page draws the
frames one at a time (its own frames held). The GPU keeps one copy of the
vertices, as many bytes as the layer compares, and less after a key that
shrinks the mesh.

Usage: uploadTest.py BUILD_WEB_DIR SHOT_TOOL SCENE_PROGRAM
"""
import sys
import unittest

import harness

# Bytes handed to bufferData, bufferSubData and the texture uploads, per
# buffer target (textures under 'texture'), since the last reading.
COUNT_UPLOADS = """
window.uploadedBytes = {};
function bytesOf(data, srcOffset, length) {
  if (data === null || data === undefined || typeof data === 'number') return 0;
  const element = data.BYTES_PER_ELEMENT || 1;
  if (length) return length * element;
  return (data.byteLength || 0) - (srcOffset || 0) * element;
}
function note(target, bytes) {
  window.uploadedBytes[target] = (window.uploadedBytes[target] || 0) + bytes;
}
const context = WebGL2RenderingContext.prototype;
const bufferData = context.bufferData, bufferSubData = context.bufferSubData;
context.bufferData = function (target, data, usage, srcOffset, length) {
  note(target, bytesOf(data, srcOffset, length));
  return bufferData.apply(this, arguments);
};
context.bufferSubData = function (target, offset, data, srcOffset, length) {
  note(target, bytesOf(data, srcOffset, length));
  return bufferSubData.apply(this, arguments);
};
for (const name of ['texImage2D', 'texSubImage2D', 'texImage3D', 'texSubImage3D']) {
  const original = context[name];
  context[name] = function () {
    for (const argument of arguments)
      if (ArrayBuffer.isView(argument)) note('texture', argument.byteLength);
    return original.apply(this, arguments);
  };
}
"""

ARRAY_BUFFER = '34962'
GLUT_KEY_LEFT = 100

DRAW_FRAME = """
window.uploadedBytes = {};
const angle = Module.ccall('pageAngleY', 'number', [], []);
Module._pageDrawFrame(1);
Module._pageFinishDrawing();
return [window.uploadedBytes, angle, Module.ccall('pageAngleY', 'number', [], [])];
"""


class UploadTest(harness.ServedPageTest):
    @classmethod
    def setUpClass(cls):
        cls.web_dir = harness.arguments()[0]
        cls.serve(cls.web_dir)
        cls.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': COUNT_UPLOADS})
        harness.open_page(cls.driver, cls.url)
        cls.driver.execute_script("Module._pageHoldFrames(1);")

    def draw_frame(self):
        """One frame: the bytes it uploaded per target, and whether it turned the fruit."""
        uploads, before, after = self.driver.execute_script(DRAW_FRAME)
        return {target: bytes for target, bytes in uploads.items() if bytes}, before != after

    def press(self, code, special=0):
        reason = self.driver.execute_script(
            "return Module.ccall('pagePressKey', 'string', ['number', 'number'], arguments);", code, special)
        self.assertEqual(reason, '')

    def gpu_and_compared_bytes(self):
        return self.driver.execute_script(
            "return [Module.ccall('pageGpuVertexBytes', 'number', [], []),"
            " Module.ccall('pageComparedBytes', 'number', [], [])];")

    def test_spinning_uploads_nothing_and_a_rebuild_uploads_once(self):
        self.press(ord('a'))
        self.press(GLUT_KEY_LEFT, 1)
        self.draw_frame()  # whatever the start left to upload
        for frame in range(4):
            uploads, turned = self.draw_frame()
            self.assertTrue(turned, f'spinning frame {frame}')
            self.assertEqual(uploads, {}, f'spinning frame {frame}')

        gpu, compared = self.gpu_and_compared_bytes()
        self.assertGreater(gpu, 0)
        self.assertEqual(gpu, compared)

        self.press(ord('N'))  # 24 slices more: every strip changes
        uploads, turned = self.draw_frame()
        grown, compared = self.gpu_and_compared_bytes()
        self.assertGreater(grown, gpu)
        self.assertEqual(grown, compared)
        # The vertices once; the shared index buffer of the quads may grow too.
        self.assertEqual(uploads.pop(ARRAY_BUFFER, 0), grown)
        self.assertNotIn('texture', uploads)
        for frame in range(3):
            uploads, turned = self.draw_frame()
            self.assertTrue(turned)
            self.assertEqual(uploads, {}, f'frame {frame} after the rebuild')

        self.press(ord('n'))  # back to fewer slices: the GPU's copy shrinks with the mesh
        uploads, _ = self.draw_frame()
        shrunk, compared = self.gpu_and_compared_bytes()
        self.assertEqual(shrunk, gpu)
        self.assertEqual(shrunk, compared)
        self.assertEqual(uploads, {ARRAY_BUFFER: shrunk})
        self.assertEqual(self.draw_frame()[0], {})
        self.assertEqual(harness.console_errors(self.driver), [])


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0]])
