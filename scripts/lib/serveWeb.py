#!/usr/bin/env python3
"""Serves the browser page of a web build folder on 127.0.0.1: its own files
(web/pageFiles.py names them) and nothing else of the folder, no listings,
404 for any other path; each file sent with "Cache-Control: no-cache", so
that a browser asks again after a rebuild. On the port asked for or, when
that one is taken, the next free one after it; port 0 takes any free port.
Prints the address it really serves once the port is its own. Ctrl-C stops it.

One thread serves every connection (a second one only writes the log). A connection has a few seconds to send
its request and to take each part of the answer, and no more than a few
hundred are kept: past that, the one that has waited longest for its request
is closed to make room, so that connections left idle cannot keep the page
from anyone.

Serving never waits for the log. Each request's line goes to a short queue
that a thread of its own writes to standard error; when nobody reads it (a
pipe into a stalled reader, a terminal paused with Ctrl-S), the lines that
do not fit are dropped and counted, and the count is written once standard
error takes lines again. SIGTERM and Ctrl-C end the server at once, whatever
the log is waiting for.

A file is sent as it was when it was opened, whole: the build puts each file
in place by renaming a finished one, and a file that changes while it is read
(written in place) is read again, or answered with 503 while it keeps
changing. A name that is a symbolic link is served only when it leads to a
file of the folder itself.

Usage: serveWeb.py PORT FOLDER
       serveWeb.py --check-port PORT   (only check PORT, as scripts/run-web.sh
                                        does before it builds)
"""
import asyncio
import collections
import errno
import os
import pathlib
import queue
import signal
import socket
import stat
import sys
import threading

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / 'web'))
import pageFiles  # noqa: E402  (found through the line above)

USAGE = 'usage: serveWeb.py PORT FOLDER'
TRIES = 100                 # ports tried from the one asked for
IDLE_SECONDS = 5            # to send the request's head; to take each part of the answer
MOST_HEAD_BYTES = 8192      # of the request line and headers
MOST_CONNECTIONS = 256
CHUNK = 1 << 16
LOG_LINES = 1000            # waiting to be written before further ones are dropped
READ_TRIES = 3              # reads of a file that changes while it is read


def refuse(message):
    print(f'serveWeb.py: {message}', file=sys.stderr)
    sys.exit(2)


def port_of(text):
    """The port text names: plain ASCII digits from 0 to 65535, or refused."""
    if not (text.isascii() and text.isdigit()) or len(text) > 5 or int(text) > 65535:
        refuse(f'the port must be a number from 0 to 65535, not {text!r}')
    return int(text)


def listening_socket(asked):
    """A socket listening on 127.0.0.1, at the port asked for or the next
    free one."""
    ports = [0] if asked == 0 else range(asked, min(asked + TRIES, 65536))
    for port in ports:
        server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        try:
            server.bind(('127.0.0.1', port))
            server.listen(128)
            return server
        except OSError as error:
            server.close()
            if error.errno != errno.EADDRINUSE:
                refuse(f'cannot serve on 127.0.0.1:{port}: {error.strerror}')
    refuse(f'ports {asked} to {ports[-1]} on 127.0.0.1 are all taken')


def response_head(status, reason, content_type, length, extra=()):
    lines = [f'HTTP/1.1 {status} {reason}', f'Content-Type: {content_type}',
             f'Content-Length: {length}', 'Cache-Control: no-cache',
             'X-Content-Type-Options: nosniff', 'Connection: close', *extra]
    return ('\r\n'.join(lines) + '\r\n\r\n').encode('ascii')


Answer = collections.namedtuple('Answer', 'status reason content_type body extra')


class Log:
    """Request lines for standard error, written by a thread of their own so
    that a standard error nobody reads never stops the serving."""

    def __init__(self):
        self.lines = queue.Queue(LOG_LINES)
        self.dropped = 0
        self.lock = threading.Lock()
        threading.Thread(target=self.write_all, name='log', daemon=True).start()

    def put(self, line):
        try:
            self.lines.put_nowait(line)
        except queue.Full:
            with self.lock:
                self.dropped += 1

    def write_all(self):
        while True:
            line = self.lines.get()
            with self.lock:
                dropped, self.dropped = self.dropped, 0
            if dropped:
                line = (f'serveWeb.py: {dropped} log lines were dropped while standard error '
                        f'was not being read\n') + line
            data = line.encode('utf-8', 'replace')
            try:
                while data:
                    data = data[os.write(2, data):]
            except OSError:
                pass  # standard error is gone: the lines are lost, the serving goes on


def file_bytes(folder, name):
    """The bytes of a file of the folder as one whole version of it, None
    when there is no such file (or only a link out of the folder), or
    False while it keeps changing as it is read."""
    real_folder = os.path.realpath(folder)
    path = os.path.join(real_folder, name)
    if os.path.dirname(os.path.realpath(path)) != real_folder:
        return None
    for _ in range(READ_TRIES):
        try:
            with open(path, 'rb') as f:
                before = os.fstat(f.fileno())
                if not stat.S_ISREG(before.st_mode):
                    return None
                body = f.read()
                after = os.fstat(f.fileno())
        except OSError:
            return None
        # Renamed into place, the file opened stays as it was; one written in
        # place may have grown or been cut meanwhile.
        if len(body) == after.st_size == before.st_size and after.st_mtime_ns == before.st_mtime_ns:
            return body
    return False


def answer(folder, method, target):
    """The answer to a request for target: one of the page's files, or an
    error."""
    if method not in ('GET', 'HEAD'):
        return Answer(405, 'Method Not Allowed', 'text/plain; charset=utf-8',
                      b'405 Method Not Allowed\n', ('Allow: GET, HEAD',))
    path = target.split('?', 1)[0]
    name = pageFiles.PAGE if path == '/' else path[1:]
    if path.startswith('/') and name in pageFiles.SERVED:
        body = file_bytes(folder, name)
        if body is False:
            return Answer(503, 'Service Unavailable', 'text/plain; charset=utf-8',
                          b'503 The file is being rebuilt; try again\n', ('Retry-After: 1',))
        if body is not None:
            return Answer(200, 'OK', pageFiles.SERVED[name], body, ())
    return Answer(404, 'Not Found', 'text/plain; charset=utf-8', b'404 Not Found\n', ())


class Server:
    def __init__(self, folder):
        self.folder = folder
        self.log = Log()
        # The connections still sending their request head, oldest first.
        self.waiting = collections.OrderedDict()
        self.open = 0

    async def serve(self, reader, writer):
        task = asyncio.current_task()
        if self.open >= MOST_CONNECTIONS:
            if not self.waiting:
                writer.close()
                return
            oldest, _ = self.waiting.popitem(last=False)
            oldest.cancel()
        self.open += 1
        self.waiting[task] = None
        try:
            head = await asyncio.wait_for(reader.readuntil(b'\r\n\r\n'), IDLE_SECONDS)
            self.waiting.pop(task, None)
            request_line = head.split(b'\r\n', 1)[0].decode('latin-1')
            words = request_line.split(' ')
            if len(words) == 3 and words[2].startswith('HTTP/'):
                reply = answer(self.folder, words[0], words[1])
            else:
                reply = Answer(400, 'Bad Request', 'text/plain; charset=utf-8', b'400 Bad Request\n', ())
            writer.write(response_head(reply.status, reply.reason, reply.content_type, len(reply.body),
                                       reply.extra))
            body = reply.body if words[0] != 'HEAD' else b''
            for start in range(0, len(body), CHUNK):
                writer.write(body[start:start + CHUNK])
                await asyncio.wait_for(writer.drain(), IDLE_SECONDS)
            await asyncio.wait_for(writer.drain(), IDLE_SECONDS)
            self.log.put(f'127.0.0.1 {request_line!r} {reply.status}\n')
        except (asyncio.TimeoutError, asyncio.IncompleteReadError, asyncio.LimitOverrunError,
                asyncio.CancelledError, ConnectionError, ValueError):
            pass
        finally:
            self.waiting.pop(task, None)
            self.open -= 1
            writer.close()


async def run(listener, folder):
    server = Server(folder)
    service = await asyncio.start_server(server.serve, sock=listener, limit=MOST_HEAD_BYTES)
    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    for signal_number in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(signal_number, stop.set)
    async with service:
        await stop.wait()


def main(arguments):
    if len(arguments) == 2 and arguments[0] == '--check-port':
        port_of(arguments[1])
        return
    if len(arguments) != 2:
        refuse(USAGE)
    asked, folder = port_of(arguments[0]), arguments[1]
    if not os.path.isdir(folder):
        refuse(f'no folder {folder!r} to serve: build the page into it first (scripts/build-web.sh)')
    if not os.path.isfile(os.path.join(folder, pageFiles.PAGE)):
        refuse(f'{folder!r} holds no page ({pageFiles.PAGE}): build it first (scripts/build-web.sh)')
    listener = listening_socket(asked)
    port = listener.getsockname()[1]
    if asked not in (0, port):
        print(f'Port {asked} is taken; serving on {port} instead.')
    print(f'Open http://127.0.0.1:{port}/ in a browser with WebGL 2; Ctrl-C stops the server.')
    print(f'A view can be opened by its keys, e.g. http://127.0.0.1:{port}/#keys=u*8%20%3CDown%3E*20%20s*6')
    print(f'{folder}/{pageFiles.ONE_FILE_PAGE} is the same page in one file: it opens from the disk, '
          'no server needed.', flush=True)
    asyncio.run(run(listener, folder))
    # Not through the interpreter's own exit, which would wait to flush a
    # standard error that nobody reads.
    os._exit(0)


if __name__ == '__main__':
    main(sys.argv[1:])
