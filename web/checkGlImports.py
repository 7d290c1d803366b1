#!/usr/bin/env python3
"""Fails when the WebAssembly module gets a GL or GLU function from JavaScript.

The fixed-function layer defines every gl*/glu* function the viewer calls;
the WebGL device reaches the browser only through the emscripten_gl* names.
Emscripten's JavaScript GL library also offers the plain gl* names, so a
call that the layer does not have would still link, against the wrong
implementation. This reads the import object of the generated JavaScript
(the JavaScript function behind each of the module's imports, whose names
stay readable even when the import names are minified) and refuses any gl*
or glu* function there, removing the build's outputs so that nothing
half-right can be served.

Usage: checkGlImports.py MODULE.js [OTHER_OUTPUT ...]
"""
import os
import re
import sys


def imported_functions(script):
    """The JavaScript functions the module imports, by their library names."""
    match = re.search(r'asmLibraryArg\s*=\s*\{([^}]*)\}', script)
    if not match:
        return None
    return re.findall(r'"[^"]+"\s*:\s*_(\w+)', match.group(1))


def main():
    outputs = sys.argv[1:]
    with open(outputs[0], encoding='utf-8') as f:
        imports = imported_functions(f.read())
    if imports:
        gl = sorted(name for name in imports if re.match(r'glu?[A-Z]', name))
        if not gl:
            return
        print(f'{outputs[0]}: GL functions that the web layer does not define: {" ".join(gl)}',
              file=sys.stderr)
    else:
        print(f'{outputs[0]}: no import object found; cannot check the GL calls', file=sys.stderr)
    for path in outputs:
        if os.path.exists(path):
            os.remove(path)
    sys.exit(1)


if __name__ == '__main__':
    main()
