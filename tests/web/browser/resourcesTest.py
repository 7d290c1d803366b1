#!/usr/bin/env python3
"""What the page costs: a viewer that is stopped gives its memory and its
WebGL context back, and a still page draws nothing.

Restarts: a dense mesh (N pressed 440 times, from the address) started and
stopped again and again, by "Start over", by Escape and "Start the viewer
again", and by address changes (during a replay, and while a module loads). The memory of Chromium's page (renderer)
processes and of its GPU process, read from /proc after a forced garbage
collection, stays within a bound above what it was with the first dense
viewer: less than one more viewer's. The console never warns of too many
WebGL contexts.

Frames: counted by the bridge (pageFrameCount) over a few seconds: none
while the page is still, one or a few after a key or a drag, and a frame
every round of the loop while the fruit spins.

Usage: resourcesTest.py BUILD_WEB_DIR SHOT_TOOL SCENE_PROGRAM
"""
import os
import sys
import time
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

import harness

DENSE = 'N*440'
CYCLES = 20
# Memory each process may gain over the 20 cycles, in MiB. One dense viewer
# kept by mistake takes about 330 MiB in the page's process and 110 MiB in
# the GPU process.
RENDERER_BOUND = 150
GPU_BOUND = 60


def chromium_memory(driver):
    """Resident MiB of the browser's renderer processes (summed) and of its
    GPU process: those that name this driver's profile folder."""
    profile = driver.capabilities['chrome']['userDataDir'].encode()
    memory = {'renderer': 0, 'gpu-process': 0}
    for pid in filter(str.isdigit, os.listdir('/proc')):
        try:
            with open(f'/proc/{pid}/cmdline', 'rb') as f:
                command = f.read().replace(b'\0', b' ').split()  # Chromium rewrites its own with spaces
            kind = next((word[7:].decode() for word in command if word.startswith(b'--type=')), None)
            if kind not in memory or not any(profile in word for word in command):
                continue
            with open(f'/proc/{pid}/status') as f:
                memory[kind] += next(int(line.split()[1]) for line in f if line.startswith('VmRSS:')) // 1024
        except OSError:
            continue
    return memory


def wait_ready(driver, keys):
    WebDriverWait(driver, 60).until(lambda d: d.execute_script(
        "return document.body.dataset.ready === 'true' && "
        "Module.ccall('pageKeySequence', 'string', [], []) === arguments[0]", keys))


def frames_over(driver, seconds):
    """Frames drawn in the next seconds."""
    driver.execute_script('Module._pageResetFrameTimes();')
    time.sleep(seconds)
    return driver.execute_script('return Module._pageFrameCount();')


class ResourcesTest(harness.ServedPageTest):
    @classmethod
    def setUpClass(cls):
        web_dir, _, _ = harness.arguments()
        cls.serve(web_dir)

    def test_restarts_give_back_memory_and_webgl_contexts(self):
        driver = self.driver
        harness.open_page(driver, self.url + '#keys=' + DENSE)
        wait_ready(driver, DENSE)
        driver.get_log('browser')
        driver.execute_cdp_cmd('HeapProfiler.collectGarbage', {})
        first = chromium_memory(driver)
        print(f'with the first dense viewer: {first} MiB', flush=True)
        self.assertGreater(first['renderer'], 0)
        for cycle in range(CYCLES):
            # Each way of stopping in turn, each followed by a dense viewer again.
            way = cycle % 3
            if way == 0:
                harness.control(driver, 'start-over').click()
                wait_ready(driver, '')
                driver.execute_script('location.hash = arguments[0];', 'keys=' + DENSE)
            elif way == 1:
                harness.press(driver, harness.KEY_ESCAPE, wait_for_frames=False)
                WebDriverWait(driver, 30).until(lambda d: d.execute_script('return document.body.dataset.ended'))
                driver.find_element(By.ID, 'restart').click()
            else:
                # Address changes: one while the dense mesh's keys are still
                # being replayed, and one while the next module is loading.
                driver.execute_script('location.hash = arguments[0];', 'keys=u*2')
                wait_ready(driver, 'u*2')
                driver.execute_script('location.hash = arguments[0];', 'keys=' + DENSE)
                WebDriverWait(driver, 60).until(lambda d: d.execute_script(
                    "return !!window.Module && Module.calledRun === true"))
                driver.execute_script("location.hash = 'keys=u'; setTimeout(() => { location.hash = arguments[0]; }, 0);",
                                      'keys=' + DENSE)
            wait_ready(driver, DENSE)
        driver.execute_cdp_cmd('HeapProfiler.collectGarbage', {})
        time.sleep(1)
        last = chromium_memory(driver)
        print(f'after {CYCLES} cycles: {last} MiB', flush=True)
        self.assertLessEqual(last['renderer'] - first['renderer'], RENDERER_BOUND)
        self.assertLessEqual(last['gpu-process'] - first['gpu-process'], GPU_BOUND)
        log = driver.get_log('browser')
        self.assertEqual([entry['message'] for entry in log if 'WebGL' in entry['message']], [])
        # Ending the runtimes, early or late, threw nothing that went uncaught.
        self.assertEqual([entry['message'] for entry in log if entry['level'] == 'SEVERE'], [])
        self.assertEqual(harness.message(driver), '')

    def test_a_still_page_draws_nothing_and_a_spinning_one_draws_on(self):
        driver = self.driver
        harness.open_page(driver, self.url)
        harness.settle(driver)
        self.assertEqual(frames_over(driver, 2), 0, 'a still page drew frames')
        # A key, a drag and a zoom each draw what changed, then nothing.
        canvas = driver.find_element(By.ID, 'canvas')
        for name, act in [('key', lambda: harness.press(driver, 'u')),
                          ('drag', lambda: ActionChains(driver).click_and_hold(canvas).move_by_offset(30, 10)
                           .release().perform()),
                          ('zoom', lambda: harness.control(driver, 'zoom-in').click())]:
            with self.subTest(change=name):
                driver.execute_script('Module._pageResetFrameTimes();')
                act()
                harness.settle(driver)
                self.assertGreaterEqual(driver.execute_script('return Module._pageFrameCount();'), 1)
                self.assertEqual(frames_over(driver, 1), 0, f'frames drawn after the {name} was shown')
        harness.press(driver, 'a', wait_for_frames=False)
        spinning = frames_over(driver, 2)
        print(f'frames in 2 s: still 0, spinning {spinning}', flush=True)
        self.assertGreaterEqual(spinning, 20)
        angle = harness.angles(driver)
        harness.press(driver, 'a')
        self.assertNotEqual(harness.angles(driver), angle)
        self.assertEqual(frames_over(driver, 2), 0, 'frames drawn after the spin stopped')


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0]])
