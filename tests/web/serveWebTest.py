#!/usr/bin/env python3
"""The page's web server (scripts/lib/serveWeb.py), on loopback, over a folder
made like a web build's: the page's own files, and beside them what a build
folder also holds (CMakeCache.txt, CMakeFiles/, the crash-test page, the
one-file module's folder). It serves the page's files, each with
"Cache-Control: no-cache", and nothing else, never a listing; refuses a port
it cannot serve and a folder without a page, in words; and a few hundred
connections left idle are closed after a few seconds, while a request beside
them is answered at once by the one thread that serves them all. A standard
error that nobody reads never stops it answering, and SIGTERM still ends it
at once; a file replaced while it is asked for goes out whole, the old one or
the new; a symbolic link out of the folder is not followed.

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
import signal
import tempfile
import threading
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


def start_server(folder, stderr=subprocess.DEVNULL):
    """The server on any free port over folder, and that port."""
    server = subprocess.Popen([sys.executable, str(SERVER), '0', str(folder)],
                              stdout=subprocess.PIPE, stderr=stderr, text=True)
    said = ''
    for line in server.stdout:
        said += line
        if line.startswith('Open http://'):
            break
    found = re.search(r'Open http://127\.0\.0\.1:(\d+)/', said)
    if not found:
        server.kill()
        server.wait()
        raise AssertionError(f'the server did not say where it serves: {said!r}')
    return server, int(found.group(1))


def stop(server):
    server.kill()
    server.wait()
    for stream in (server.stdout, server.stderr):
        if stream:
            stream.close()


def get(port, method, path, timeout=10):
    connection = http.client.HTTPConnection('127.0.0.1', port, timeout=timeout)
    try:
        connection.request(method, path)
        response = connection.getresponse()
        return response.status, dict(response.getheaders()), response.read()
    finally:
        connection.close()


def page_folder(work):
    folder = work / 'build-web'
    folder.mkdir()
    for name in pageFiles.SERVED:
        (folder / name).write_bytes(f'the page file {name}\n'.encode())
    return folder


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
        cls.server, cls.port = start_server(cls.folder)

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait(timeout=30)
        cls.server.stdout.close()
        shutil.rmtree(cls.work, ignore_errors=True)

    def request(self, method, path):
        return get(self.port, method, path)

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
            # One thread serves them all; the other only writes the log.
            self.assertEqual(threads_of(self.server.pid), 2)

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


class HostileTest(unittest.TestCase):
    """Each with a server and a folder of its own."""

    def setUp(self):
        self.work = pathlib.Path(tempfile.mkdtemp(prefix='zorvel-serve-web.'))
        self.folder = page_folder(self.work)

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def test_a_standard_error_nobody_reads_neither_stops_the_serving_nor_the_end(self):
        # A pipe that nobody reads fills after some hundreds of lines; the
        # server answers every request all the same, and SIGTERM ends it.
        server, port = start_server(self.folder, stderr=subprocess.PIPE)
        try:
            for number in range(3000):
                status, _, _ = get(port, 'HEAD', '/index.html', timeout=5)
                self.assertEqual(status, 200, f'request {number + 1}')
            # Once standard error is read again, the lines dropped are counted there.
            said = []
            reader = threading.Thread(target=lambda: said.append(server.stderr.read()), daemon=True)
            reader.start()
            time.sleep(0.5)
            self.assertEqual(get(port, 'GET', '/page.css')[0], 200)
            time.sleep(0.5)
            start = time.monotonic()
            server.send_signal(signal.SIGTERM)
            server.wait(timeout=5)
            self.assertLess(time.monotonic() - start, 1.0)
            reader.join(timeout=5)
            self.assertRegex(said[0], r'serveWeb\.py: \d+ log lines were dropped while standard error '
                                      r'was not being read')
            self.assertIn("'GET /page.css HTTP/1.1' 200", said[0])
        finally:
            stop(server)

    def test_a_file_replaced_while_it_is_asked_for_goes_out_whole(self):
        # As the build puts a module in place: a finished file renamed over the old one.
        versions = [bytes([n]) * size for n, size in ((1, 300_000), (2, 1_200_000), (3, 7))]
        target = self.folder / pageFiles.WEBASSEMBLY
        target.write_bytes(versions[0])
        done = threading.Event()

        def rebuild():
            turn = 0
            while not done.is_set():
                turn += 1
                temporary = self.folder / 'zorvel-peel.wasm.new'
                temporary.write_bytes(versions[turn % len(versions)])
                os.replace(temporary, target)

        server, port = start_server(self.folder)
        builder = threading.Thread(target=rebuild)
        builder.start()
        try:
            for _ in range(150):
                status, headers, body = get(port, 'GET', '/' + pageFiles.WEBASSEMBLY)
                self.assertEqual(status, 200)
                self.assertIn(body, versions)
                self.assertEqual(int(headers['Content-Length']), len(body))
        finally:
            done.set()
            builder.join()
            server.kill()
            server.wait()

    def test_a_link_out_of_the_folder_is_not_followed(self):
        outside = self.work / 'secret.txt'
        outside.write_text('not the page\n')
        (self.folder / pageFiles.STYLE).unlink()
        (self.folder / pageFiles.STYLE).symlink_to(outside)
        (self.folder / pageFiles.SCRIPT).unlink()
        (self.folder / pageFiles.SCRIPT).symlink_to('/etc/passwd')
        # A link to another file of the folder is the folder's own.
        (self.folder / 'page-build.js').write_text('the script\n')
        (self.folder / pageFiles.MODULE).unlink()
        (self.folder / pageFiles.MODULE).symlink_to('page-build.js')
        server, port = start_server(self.folder)
        try:
            for name in (pageFiles.STYLE, pageFiles.SCRIPT):
                with self.subTest(name=name):
                    self.assertEqual(get(port, 'GET', '/' + name)[:3:2], (404, b'404 Not Found\n'))
            self.assertEqual(get(port, 'GET', '/' + pageFiles.MODULE)[2], b'the script\n')
        finally:
            stop(server)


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
