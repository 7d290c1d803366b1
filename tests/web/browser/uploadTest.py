#!/usr/bin/env python3
"""The page uploads the mesh's vertices once: while the fruit spins over the
same mesh a frame uploads nothing, a key that rebuilds the mesh uploads it
once, in the next frame, and keys that change only how it is drawn upload
nothing. The bytes are counted by wrapping the WebGL 2 context's upload calls
before the page starts; the page draws the frames one at a time (its own
frames held). The GPU keeps one copy of the vertices, as many bytes as the
layer compares, and less after a key that shrinks the mesh.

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

# A frame; the uploads are counted from the key before it, if any (some keys
# draw a frame of their own at once).
DRAW_FRAME = """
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

    def setUp(self):
        harness.open_page(self.driver, self.url)
        self.driver.execute_script('Module._pageHoldFrames(1);')

    def draw_frame(self, after_key=False):
        """One frame: the bytes it uploaded per target (with those of the key
        before it, after_key), and whether it turned the fruit."""
        if not after_key:
            self.driver.execute_script('window.uploadedBytes = {};')
        uploads, before, after = self.driver.execute_script(DRAW_FRAME)
        return {target: count for target, count in uploads.items() if count}, before != after

    def press(self, code, special=0):
        reason = self.driver.execute_script(
            "window.uploadedBytes = {};"
            "return Module.ccall('pagePressKey', 'string', ['number', 'number'], arguments);", code, special)
        self.assertEqual(reason, '')

    def press_and_draw(self, code, special=0):
        """A key and the frame after it: the bytes both uploaded."""
        self.press(code, special)
        return self.draw_frame(after_key=True)[0]

    def vertex_bytes(self):
        """The vertex bytes on the GPU and those the layer keeps to compare."""
        return tuple(self.driver.execute_script(
            "return [Module.ccall('pageGpuVertexBytes', 'number', [], []),"
            " Module.ccall('pageComparedBytes', 'number', [], [])];"))

    def held_bytes(self):
        """The vertex bytes on the GPU, after checking that they are those the layer compares."""
        gpu, compared = self.vertex_bytes()
        self.assertEqual(gpu, compared)
        return gpu

    def spin_without_uploads(self, frames=4):
        for frame in range(frames):
            uploads, turned = self.draw_frame()
            self.assertTrue(turned, f'spinning frame {frame}')
            self.assertEqual(uploads, {}, f'spinning frame {frame}')

    def test_spinning_uploads_nothing_and_a_rebuild_uploads_once(self):
        self.press(ord('a'))
        self.press(GLUT_KEY_LEFT, 1)
        self.draw_frame()  # whatever the start left to upload
        self.spin_without_uploads()
        held = self.held_bytes()
        self.assertGreater(held, 0)

        uploads = self.press_and_draw(ord('N'))  # 24 slices more: every strip changes
        grown = self.held_bytes()
        self.assertGreater(grown, held)
        self.assertEqual(uploads, {ARRAY_BUFFER: grown})
        self.spin_without_uploads(3)

        uploads = self.press_and_draw(ord('n'))  # back to fewer slices: the GPU's copy shrinks with the mesh
        self.assertEqual(self.held_bytes(), held)
        self.assertEqual(uploads, {ARRAY_BUFFER: held})
        self.spin_without_uploads(2)
        self.assertEqual(harness.console_errors(self.driver), [])

    def test_keys_that_change_only_the_drawing_upload_nothing(self):
        self.draw_frame()
        held = self.held_bytes()
        # Flat shading, the centre lights, a light off, a spin step: uniforms only.
        for key in 'flLls12':
            self.assertEqual(self.press_and_draw(ord(key)), {}, f'key {key}')
        # Peeling a turn changes the strips of the turns it lifts, once.
        uploads = self.press_and_draw(ord('u'))
        self.assertIn(ARRAY_BUFFER, uploads)
        self.assertLessEqual(uploads[ARRAY_BUFFER], self.held_bytes())
        self.assertEqual(self.draw_frame()[0], {})
        self.assertEqual(self.held_bytes(), held)  # the same strips, as many vertices
        self.assertEqual(harness.console_errors(self.driver), [])

    def test_outlines_upload_their_ends_once_and_free_them_after(self):
        self.press(ord('a'))
        self.press(GLUT_KEY_LEFT, 1)
        self.draw_frame()
        held = self.held_bytes()
        uploads = self.press_and_draw(ord('p'))  # outlines: the ends of the edges, once
        outlined, compared = self.vertex_bytes()
        self.assertEqual(compared, held, 'the ends are made from the vertices, not kept beside them')
        self.assertGreater(outlined, held)
        self.assertEqual(uploads, {ARRAY_BUFFER: outlined - held})
        self.spin_without_uploads(3)
        # Flat outlines are lit at the polygons' last vertices: every end anew, once.
        self.assertEqual(self.press_and_draw(ord('f')), {ARRAY_BUFFER: outlined - held})
        self.spin_without_uploads(2)
        self.assertEqual(self.press_and_draw(ord('p')), {})  # filled again: the outline ends are freed
        self.assertEqual(self.held_bytes(), held)
        self.assertEqual(harness.console_errors(self.driver), [])


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0]])
