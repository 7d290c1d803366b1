#!/usr/bin/env python3
"""The page's "Record a film": a second of the spin comes down as a WebM
named like the page's other files, which FFmpeg's ffprobe reads as VP9 (or
VP8) with 30 frames in one second; its first frame is the page's picture
when the recording began and its last the page's picture 29 spin steps on
(each within a PSNR of 30 dB: the browser's encoder is lossy, and the two
pictures are far further apart than that from each other). A browser with
no video encoder is told so in words.

Usage: recorderTest.py BUILD_WEB_DIR SHOT_TOOL SCENE_PROGRAM
"""
import os
import re
import subprocess
import time
import unittest

import harness

FRAMES = 30


def psnr(a, b, width, height):
    """PSNR of two pictures or film frames over their top-left width x height."""
    run = subprocess.run(['ffmpeg', '-v', 'info', '-i', a, '-i', b, '-lavfi',
                          f'[0:v]crop={width}:{height}:0:0,format=rgb24[x];'
                          f'[1:v]crop={width}:{height}:0:0,format=rgb24[y];[x][y]psnr',
                          '-frames:v', '1', '-f', 'null', '-'], capture_output=True, text=True, check=True)
    found = re.search(r'average:(inf|[0-9.]+)', run.stderr)
    return float('inf') if found.group(1) == 'inf' else float(found.group(1))


class RecorderTest(harness.ServedPageTest):
    @classmethod
    def setUpClass(cls):
        web_dir, _, _ = harness.arguments()
        cls.serve(web_dir)
        cls.downloads = harness.downloads_to(cls.driver, os.path.join(cls.work, 'downloads'))

    def call(self, script):
        return self.driver.execute_script('return ' + script + ';')

    def test_a_recorded_film_is_the_pages_pictures(self):
        driver = self.driver
        with harness.frames_held_at_start(driver):
            harness.open_page(driver, self.url)
        # The menu open first: the layout, and with it the canvas, as it
        # records.
        harness.control(driver, 'film-length')
        driver.execute_script("document.getElementById('film-length').value = '1';")
        # The spin started, and standing still until the recording draws it.
        harness.press(driver, 'u*6 <Down>*10 a', wait_for_frames=False)
        x, y = self.call('Module._pageAngleX()'), self.call('Module._pageAngleY()')
        first = os.path.join(self.work, 'first.png')
        harness.canvas_shot(driver, first)

        harness.control(driver, 'record-film').click()
        film = os.path.join(self.downloads, 'zorvel-peel-u6-Down10-a.webm')
        deadline = time.time() + 120
        while not (os.path.exists(film) and self.call("document.getElementById('progress').hidden")):
            self.assertLess(time.time(), deadline, 'no film within two minutes: ' + harness.message(driver))
            time.sleep(0.2)
        time.sleep(0.5)  # the download written out

        # The page's picture at the last frame's time: from the first
        # frame's angles, the still frame and 29 steps of the spin.
        self.call('Module._pageHoldFrames(1), Module._pageSetView(%r, %r, -1), 0' % (x, y))
        self.call('(function () { for (let k = 0; k < %d; ++k) Module._pageDrawFrame(1); })(), 0' % FRAMES)
        last = os.path.join(self.work, 'last.png')
        harness.canvas_shot(driver, last)

        seen = dict(line.split('=', 1) for line in subprocess.run(
            ['ffprobe', '-v', 'error', '-count_frames', '-select_streams', 'v:0',
             '-show_entries', 'stream=codec_name,nb_read_frames,width,height',
             '-show_entries', 'format=duration', '-of', 'default=nw=1', film],
            capture_output=True, text=True, check=True).stdout.split())
        self.assertIn(seen['codec_name'], ('vp9', 'vp8'))
        self.assertEqual(seen['nb_read_frames'], str(FRAMES))
        self.assertAlmostEqual(float(seen['duration']), FRAMES / 30, delta=0.04)
        width, height = int(seen['width']), int(seen['height'])
        canvas = harness.canvas_size(driver)
        self.assertEqual((width, height), (canvas[0] & ~1, canvas[1] & ~1))

        frames = {}
        for name, index in (('film-first.png', 0), ('film-last.png', FRAMES - 1)):
            frames[index] = os.path.join(self.work, name)
            subprocess.run(['ffmpeg', '-v', 'error', '-i', film, '-vf', f'select=eq(n\\,{index})',
                            '-fps_mode', 'passthrough', '-frames:v', '1', '-y', frames[index]], check=True)
        figures = [psnr(frames[0], first, width, height), psnr(frames[FRAMES - 1], last, width, height),
                   psnr(first, last, width, height)]
        print('[recorderTest] PSNR dB: first %.1f, last %.1f, first against last %.1f' % tuple(figures))
        self.assertGreaterEqual(figures[0], 30)
        self.assertGreaterEqual(figures[1], 30)
        self.assertLess(figures[2], 25, 'the spin did not move the picture')

        # Without a video encoder the control says so.
        self.call('Module._pageHoldFrames(0), window.VideoEncoder = undefined, 0')
        harness.control(driver, 'record-film').click()
        time.sleep(0.3)
        self.assertIn('This browser cannot record a film', harness.message(driver))
        self.assertEqual(harness.console_errors(driver), [])


if __name__ == '__main__':
    unittest.main(argv=[__import__('sys').argv[0]])
