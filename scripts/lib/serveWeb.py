#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 with Python's static file server, on the port
asked for or, when that one is taken, the next free one after it; prints the
address it really serves once the port is its own. Ctrl-C stops it.

Usage: serveWeb.py PORT FOLDER
"""
import errno
import functools
import http.server
import sys

TRIES = 100


def main():
    if len(sys.argv) != 3 or not sys.argv[1].isdigit():
        sys.exit(__doc__.strip().splitlines()[-1])
    asked, folder = int(sys.argv[1]), sys.argv[2]
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
    for port in range(asked, min(asked + TRIES, 65536)):
        try:
            server = http.server.ThreadingHTTPServer(('127.0.0.1', port), handler)
            break
        except OSError as error:
            if error.errno != errno.EADDRINUSE:
                sys.exit(f'serveWeb.py: cannot serve on 127.0.0.1:{port}: {error.strerror}')
    else:
        sys.exit(f'serveWeb.py: ports {asked} to {port} on 127.0.0.1 are all taken')
    if port != asked:
        print(f'Port {asked} is taken; serving on {port} instead.')
    print(f'Open http://127.0.0.1:{port}/ in a browser with WebGL 2; Ctrl-C stops the server.')
    print(f'A view can be opened by its keys, e.g. http://127.0.0.1:{port}/#keys=u*8%20%3CDown%3E*20%20s*6')
    print(f'{folder}/zorvel-peel.html is the same page in one file: it opens from the disk, no server needed.',
          flush=True)
    with server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == '__main__':
    main()
