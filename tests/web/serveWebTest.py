#!/usr/bin/env python3
"""The page's web server (scripts/lib/serveWeb.py), on loopback, over a folder
made like a web build's: the page's own files, and beside them what a build
folder also holds (CMakeCache.txt, CMakeFiles/, the crash-test page, the
one-file module's folder). It serves the page's files, each with
"Cache-Control: no-cache", and nothing else, never a listing; refuses a port
it cannot serve and a folder without a page, in words; and a few hundred
connections left idle are closed after a few seconds, while a request beside
them is answered at once by the one thread that serves them all.

Usage: serveWebTest.py
"""
import http.client
import os
import pathlib
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
SERVER = ROOT / 'scripts' / 'lib' / 'serveWeb.py'
sys.path.insert(0, str(ROOT / 'web'))
import pageFiles  # noqa: E402

IDLE_CONNECTIONS = 300


def threads_of(pid):
    status = pathlib.Path(f'/proc/{pid}/status').read_text()
    return int(re.search(r'^Threads:\s+(\d+)', status, re.M).group(1))


class ServeWebTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = pathlib.Path(tempfile.mkdtemp(prefix='zorvel-serve-web.'))
        cls.folder = cls.work / 'build-web'
        cls.contents = {}
        for name in pageFiles.SERVED:
            cls.contents[name] = f'the page file {name}\n'.encode() + os.urandom(100)
        others = {'CMakeCache.txt': b'CMAKE_HOME_DIRECTORY:INTERNAL=/home/builder/zorvel\n',
                  'CMakeFiles/Makefile.cmake': b'secret\n',
                  'crash-test/index.html': b'crash test\n',
                  'one-file/zorvel-peel.js': b'one-file module\n'}
        for name, data in list(cls.contents.items()) + list(others.items()):
            (cls.folder / name).parent.mkdir(parents=True, exist_ok=True)
            (cls.folder / name).write_bytes(data)
        cls.server = subprocess.Popen([sys.executable, str(SERVER), '0', str(cls.folder)],
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        said = ''
        for line in cls.server.stdout:
            said += line
            if line.startswith('Open http://'):
                break
        found = re.search(r'Open http://127\.0\.0\.1:(\d+)/', said)
        if not found:
            cls.tearDownClass()
            raise AssertionError(f'the server did not say where it serves: {said!r}')
        cls.port = int(found.group(1))

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait(timeout=30)
        shutil.rmtree(cls.work, ignore_errors=True)

    def request(self, method, path):
        connection = http.client.HTTPConnection('127.0.0.1', self.port, timeout=10)
        try:
            connection.request(method, path)
            response = connection.getresponse()
            return response.status, dict(response.getheaders()), response.read()
        finally:
            connection.close()

    def test_port_zero_is_a_free_port_and_the_real_one_is_printed(self):
        self.assertNotEqual(self.port, 0)
        status, _, _ = self.request('GET', '/')
        self.assertEqual(status, 200)

    def test_the_page_files_and_nothing_else(self):
        for path, name in [('/', pageFiles.PAGE), ('/?keys=u', pageFiles.PAGE)] + \
                          [('/' + name, name) for name in pageFiles.SERVED]:
            with self.subTest(path=path):
                status, headers, body = self.request('GET', path)
                self.assertEqual(status, 200)
                self.assertEqual(body, self.contents[name])
                self.assertEqual(headers['Cache-Control'], 'no-cache')
                self.assertEqual(headers['Content-Type'], pageFiles.SERVED[name])
        self.assertEqual(self.request('GET', '/zorvel-peel.wasm')[1]['Content-Type'], 'application/wasm')
        status, headers, body = self.request('HEAD', '/page.js')
        self.assertEqual((status, body, headers['Content-Length']),
                         (200, b'', str(len(self.contents['page.js']))))

        for path in ['/CMakeCache.txt', '/CMakeFiles/', '/CMakeFiles/Makefile.cmake', '/crash-test/',
                     '/crash-test/index.html', '/one-file/', '/one-file/zorvel-peel.js', '/..',
                     '/../build-web/index.html', '//index.html', '/./index.html', '/index.html/',
                     '/%69ndex.html', '/icon.png', '/nothing', 'index.html', '*']:
            with self.subTest(path=path):
                status, _, body = self.request('GET', path)
                self.assertEqual(status, 404)
                self.assertEqual(body, b'404 Not Found\n')
        status, headers, _ = self.request('POST', '/index.html')
        self.assertEqual((status, headers['Allow']), (405, 'GET, HEAD'))

    def test_idle_connections_are_closed_and_the_page_is_served_beside_them(self):
        idle = []
        try:
            for _ in range(IDLE_CONNECTIONS):
                connection = socket.create_connection(('127.0.0.1', self.port), timeout=30)
                connection.sendall(b'GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n')  # never ends
                idle.append(connection)
            status, _, body = self.request('GET', '/index.html')
            self.assertEqual((status, body), (200, self.contents['index.html']))
            self.assertEqual(threads_of(self.server.pid), 1)

            # Each is closed by the server within the idle time (5 s) and
            # some slack, or was closed before to make room for the others.
            start = time.monotonic()
            for connection in idle:
                try:
                    self.assertEqual(connection.recv(1024), b'')
                except ConnectionResetError:
                    pass
            waited = time.monotonic() - start
            print(f'{IDLE_CONNECTIONS} idle connections closed by the server within {waited:.1f} s',
                  flush=True)
            self.assertLess(waited, 25)
        finally:
            for connection in idle:
                connection.close()
        self.assertEqual(self.request('GET', '/')[0], 200)


class RefusalTest(unittest.TestCase):
    def refused(self, arguments, words):
        run = subprocess.run([sys.executable, str(SERVER)] + arguments, capture_output=True,
                             text=True, timeout=30)
        self.assertEqual(run.returncode, 2, run.stderr)
        self.assertEqual(run.stdout, '')
        self.assertEqual(run.stderr.count('\n'), 1, run.stderr)
        self.assertIn(words, run.stderr)
        self.assertNotIn('Traceback', run.stderr)

    def test_ports_that_cannot_be_served_and_folders_without_a_page(self):
        work = pathlib.Path(tempfile.mkdtemp(prefix='zorvel-serve-web.'))
        try:
            # Out of range, too long for any integer type, digits that are not
            # ASCII ones (superscript two, Arabic-Indic three), signs, letters.
            for port in ['65536', '12345678901234567890', '\u00b2', '\u0663', '-1', '8o']:
                with self.subTest(port=port):
                    self.refused([port, str(work)], f'the port must be a number from 0 to 65535, not {port!r}')
            self.refused(['--check-port', '70000'], "the port must be a number from 0 to 65535, not '70000'")
            self.refused(['8000', str(work / 'missing')], "no folder '")
            self.refused(['8000', str(work)], f'holds no page ({pageFiles.PAGE})')
        finally:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0]], verbosity=2)
