#!/usr/bin/env python3
"""Puts finished files into a folder by renaming copies of them, each whole
in one step: a web server serving the folder meanwhile sends the file of
before or the new one, never a part. A file named that does not exist (the
one-file module has no .wasm) is passed over.

Usage: placeFiles.py FOLDER FILE...
"""
import os
import shutil
import sys


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__.strip().splitlines()[-1])
    folder = sys.argv[1]
    for source in sys.argv[2:]:
        if not os.path.exists(source):
            continue
        target = os.path.join(folder, os.path.basename(source))
        temporary = target + '.new'
        shutil.copyfile(source, temporary)
        os.replace(temporary, target)


if __name__ == '__main__':
    main()
