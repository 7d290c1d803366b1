#!/usr/bin/env python3
"""Writes the viewer's key table from src/input/keyTable.txt into the places
that show or use it: the README's table, the manual page's KEYS section, the
web page's key buttons, the summary atop the key handler
(src/input/keyboard.cpp), the lists of src/input/viewerKeys.h (the viewer's
keys, by which the tools tell a key that does nothing, and the keys that draw
a frame at once, by which the replay counts its frames) and the tests' table
(tests/input/keyTableRows.h) and the manual's tags the install test looks for
(tests/tools/export/installTest.cmake). Each of them holds the generated text between a
start and an end marker; everything around the markers is left as it is.
Nothing else reads the table.

  scripts/key-table.py          rewrite the generated parts
  scripts/key-table.py --check  rewrite nothing: exit status 1 and the names
                                of the files whose generated part is stale

Exit status 2 for a malformed table or a file without its markers.
"""
import html
import pathlib
import re
import sys
import textwrap

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCE = 'src/input/keyTable.txt'
FIELDS = ('setting', 'does', 'limit', 'shows', 'frame')
# What a key does to the frame: the list of src/input/viewerKeys.h that holds
# the keys of each kind (none for the keys whose change the next idle frame
# shows, and for Escape), and its name in the tests' table.
FRAMES = {'draws now': ('keysDrawingNow', 'drawsNow'),
          'draws now unless animating': ('keysDrawingNowUnlessAnimating', 'drawsNowUnlessAnimating'),
          'posts one when the spin starts': ('keysPostingWhenTheSpinStarts', 'postsWhenTheSpinStarts'),
          'next': (None, 'next'), '-': (None, 'none')}
# A row of more than one command also says what each one does, for the
# names of the page's buttons.
OPTIONAL_FIELDS = ('names',)
# The GLUT codes of the keys without a character (the page sends them to the
# viewer's special-key handler), with the arrow the page shows for each.
SPECIAL_KEYS = {'Left': (100, '&larr;'), 'Up': (101, '&uarr;'),
                'Right': (102, '&rarr;'), 'Down': (103, '&darr;')}
NAMED_KEYS = set(SPECIAL_KEYS) | {'Escape'}


def fail(message):
    print(f'key-table: {message}', file=sys.stderr)
    sys.exit(2)


def read_table():
    """The groups, in order: (title, rows); a row is a dict with 'commands'
    (lists of keys that are one command) and the FIELDS."""
    groups, row, seen = [], None, set()
    lines = (ROOT / SOURCE).read_text(encoding='utf-8').splitlines()
    for number, line in enumerate(lines, 1):
        where = f'{SOURCE}:{number}'
        if not line.strip() or line.startswith('#'):
            continue
        if line.startswith('== '):
            groups.append((line[3:].strip(), []))
            row = None
        elif line[0].isspace():
            name, colon, text = line.strip().partition(':')
            if row is None or not colon or name not in FIELDS + OPTIONAL_FIELDS:
                fail(f'{where}: expected "FIELD: text" under a row of keys '
                     f'({", ".join(FIELDS + OPTIONAL_FIELDS)})')
            if name in row:
                fail(f'{where}: "{name}" given twice')
            row[name] = text.strip()
        else:
            if not groups:
                fail(f'{where}: a row of keys before the first "== Title"')
            commands = [token.split('=') for token in line.split()]
            for key in (key for command in commands for key in command):
                if len(key) != 1 and key not in NAMED_KEYS:
                    fail(f'{where}: unknown key "{key}" (a character, or one of {sorted(NAMED_KEYS)})')
                if key in seen:
                    fail(f'{where}: key "{key}" is in two rows')
                seen.add(key)
            row = {'commands': commands, 'line': number}
            groups[-1][1].append(row)
    for _, rows in groups:
        for row in rows:
            missing = [name for name in FIELDS if name not in row]
            if missing:
                fail(f'{SOURCE}:{row["line"]}: missing {", ".join(missing)}')
            commands = len(row['commands'])
            names = row['names'].split(' | ') if 'names' in row else None
            if commands > 1 and (names is None or len(names) != commands):
                fail(f'{SOURCE}:{row["line"]}: "names" must give one phrase for each of its '
                     f'{commands} commands, separated by " | "')
            if row['frame'] not in FRAMES:
                fail(f'{SOURCE}:{row["line"]}: "frame" must be one of '
                     f'{", ".join(repr(frame) for frame in FRAMES)}')
            if FRAMES[row['frame']][0] and any(key in NAMED_KEYS for key in all_keys(row)):
                fail(f'{SOURCE}:{row["line"]}: only a character key can do "{row["frame"]}"')
            if commands == 1 and names is not None:
                fail(f'{SOURCE}:{row["line"]}: "names" is only for a row of more than one command')
            row['names'] = names or [row['does']]
    return groups


def all_keys(row):
    return [key for command in row['commands'] for key in command]


# --- README (Markdown) -----------------------------------------------------------

def markdown_cell(text):
    return text.replace('|', '\\|')


def markdown_keys(row):
    keys = all_keys(row)
    if all(len(key) == 1 for key in keys):
        return ' '.join(f'`{key}`' for key in keys)
    return ' / '.join(keys)


def readme_table(groups):
    lines = ['| Key | What it does | Limit | What you see | Setting |', '|---|---|---|---|---|']
    for _, rows in groups:
        for row in rows:
            setting = ' '.join(f'`{name}`' for name in row['setting'].split()) \
                if row['setting'] != '-' else '-'
            lines.append('| ' + ' | '.join(markdown_cell(cell) for cell in (
                markdown_keys(row), row['does'], row['limit'], row['shows'], setting)) + ' |')
    return lines


# --- Manual page (man(7)) ----------------------------------------------------------

def roff(text):
    text = text.replace('\\', '\\e')
    text = re.sub(r'(?<!\w)-(?=[\d\s])', r'\\-', text)      # a minus sign, not a hyphen
    text = re.sub(r'`([^`]+)`', r'\\fB\1\\fR', text)
    return '\\&' + text if text[:1] in ('.', "'") else text


def sentence(text):
    return roff(text[:1].upper() + text[1:] + '.')


def man_tag(row):
    # Escape as on the key cap: a tag of six letters would leave only one
    # space before its text.
    return ', '.join('Esc' if key == 'Escape' else key for key in all_keys(row))


def man_section(groups):
    lines = []
    for title, rows in groups:
        lines.append(f'.SS {title}')
        for row in rows:
            lines += ['.TP', '.B ' + roff(man_tag(row)),
                      sentence(row['does']), sentence(row['shows'])]
            if row['limit'] == 'none':
                lines.append('No limit.')
            elif row['limit'] != '-':
                lines.append(sentence('limit: ' + row['limit']))
    return lines


def man_tags(groups):
    """The tags of the manual's rows, as the install test looks for them in
    the installed page (a CMake list)."""
    tags = [man_tag(row) for _, rows in groups for row in rows]
    def quoted(tag):
        for c in '\\"$;':
            tag = tag.replace(c, '\\' + c)
        return f'"{tag}"'
    return ['set(key_tags'] + ['  ' + quoted(tag) for tag in tags] + [')']


# --- Web page (HTML) ---------------------------------------------------------------

def button(key, name):
    """A key's button: its key cap, and as its accessible name the key in
    words followed by what it does ("u: peel one more step of turns")."""
    # The name begins with what the cap shows, so that speaking the cap's
    # text ("Esc") finds the button.
    cap = 'Esc' if key == 'Escape' else key
    label = html.escape(f'{cap}: {name}'.replace('`', ''), quote=True)
    if key in SPECIAL_KEYS:
        code, arrow = SPECIAL_KEYS[key]
        return f'<button type="button" data-special="{code}" aria-label="{label}">{arrow}</button>'
    if key == 'Escape':
        return f'<button type="button" data-key="Escape" aria-label="{label}">Esc</button>'
    text = html.escape(key, quote=True)
    return f'<button type="button" data-key="{text}" aria-label="{label}">{text}</button>'


def page_rows(groups):
    """A body of rows for each group, under a heading row with its title."""
    lines = []
    for title, rows in groups:
        lines.append('<tbody>')
        lines.append(f'<tr><th colspan="2" scope="rowgroup">{html.escape(title, quote=False)}</th></tr>')
        for row in rows:
            buttons = ''.join(button(command[0], name) for command, name in zip(row['commands'], row['names']))
            does = html.escape(row['does'].replace('`', ''), quote=False)
            lines.append(f'<tr><td>{buttons}</td><td>{does}</td></tr>')
        lines.append('</tbody>')
    return lines


# --- The viewer's keys (C++) --------------------------------------------------------------

def character_literal(key):
    code = 27 if key == 'Escape' else ord(key)
    if 32 < code < 127 and key not in ("'", '\\'):
        return f"'{key}'"
    return str(code)


def key_code(key):
    """The code the key's handler receives: a GLUT code for a special key."""
    if key in SPECIAL_KEYS:
        return str(SPECIAL_KEYS[key][0])
    return character_literal(key)


def array(declaration, values):
    if not values:
        fail(f'{SOURCE}: no key for "{declaration}" (a C++ array needs one)')
    lines = textwrap.wrap(', '.join(values) + '};', 88, initial_indent='    ',
                          subsequent_indent='    ', break_on_hyphens=False)
    return [declaration + ' = {'] + lines


def viewer_keys(groups):
    rows = [row for _, rows in groups for row in rows]
    keys = [key for row in rows for key in all_keys(row)]
    lines = (array('constexpr unsigned char viewerCharacterKeys[]',
                   [key_code(key) for key in keys if key not in SPECIAL_KEYS]) +
             array('constexpr int viewerSpecialKeys[]',
                   [key_code(key) for key in keys if key in SPECIAL_KEYS]))
    for frame, (name, _) in FRAMES.items():
        if name:
            lines += array(f'constexpr unsigned char {name}[]',
                           [key_code(key) for row in rows if row['frame'] == frame
                            for key in all_keys(row)])
    return lines


# --- The key handler's summary (C++ comment) ------------------------------------------

def handler_summary(groups):
    """One line a row of character keys (the arrows have a handler of their
    own): its keys, what it does, its limit and what it does to the frame,
    wrapped under the text."""
    lines = []
    for _, rows in groups:
        for row in rows:
            keys = all_keys(row)
            if any(key in SPECIAL_KEYS for key in keys):
                continue
            text = row['does']
            if row['limit'] not in ('-', 'none'):
                text += '; ' + row['limit']
            if FRAMES[row['frame']][0]:
                text += f' ({row["frame"]})'
            cap = ' '.join('Esc' if key == 'Escape' else key for key in keys)
            lines += textwrap.wrap(text.replace('`', ''), 100, initial_indent=f'//   {cap:<6} ',
                                   subsequent_indent='//' + ' ' * 10, break_on_hyphens=False)
    return lines


# --- The tests' table (C++) -------------------------------------------------------------

def cpp_string(text):
    return '"' + text.replace('\\', '\\\\').replace('"', '\\"') + '"'


def test_rows(groups):
    """A row of keyTableRows a row of the table: its keys as the handlers
    receive them, the settings it names, and what it does to the frame."""
    lines = ['inline const std::vector<KeyTableRow> keyTableRows = {']
    for _, rows in groups:
        for row in rows:
            keys = ', '.join(f'{{{"true" if key in SPECIAL_KEYS else "false"}, {key_code(key)}}}'
                             for key in all_keys(row))
            settings = ', '.join(cpp_string(name) for name in row['setting'].split()
                                 if name != '-')
            line = f'    {{{{{keys}}}, {{{settings}}}, KeyFrame::{FRAMES[row["frame"]][1]}}},'
            lines += textwrap.wrap(line, 100, subsequent_indent=' ' * 6, break_on_hyphens=False,
                                   drop_whitespace=True) if len(line) > 100 else [line]
    return lines + ['};']


# --- Between the markers -------------------------------------------------------------

TARGETS = [
    ('README.md', '<!-- key table: made by scripts/key-table.py from src/input/keyTable.txt -->',
     '<!-- end of key table -->', readme_table),
    ('man/zorvel-peel.1', '.\\" key table: made by scripts/key-table.py from src/input/keyTable.txt',
     '.\\" end of key table', man_section),
    ('tests/tools/export/installTest.cmake',
     '# key tags: made by scripts/key-table.py from src/input/keyTable.txt',
     '# end of key tags', man_tags),
    ('web/page/index.html', '<!-- key rows: made by scripts/key-table.py from src/input/keyTable.txt -->',
     '<!-- end of key rows -->', page_rows),
    ('src/input/viewerKeys.h', '// key list: made by scripts/key-table.py from src/input/keyTable.txt',
     '// end of key list', viewer_keys),
    ('src/input/keyboard.cpp', '// key summary: made by scripts/key-table.py from src/input/keyTable.txt',
     '// end of key summary', handler_summary),
    ('tests/input/keyTableRows.h', '// key rows: made by scripts/key-table.py from src/input/keyTable.txt',
     '// end of key rows', test_rows),
]


def replaced(path, text, start, end, lines):
    """text with the lines between the marker lines replaced by lines,
    indented as the start marker is."""
    old = text.split('\n')
    starts = [i for i, line in enumerate(old) if line.strip() == start]
    ends = [i for i, line in enumerate(old) if line.strip() == end]
    if len(starts) != 1 or len(ends) != 1 or ends[0] < starts[0]:
        fail(f'{path}: needs one line "{start}" and, after it, one line "{end}"')
    first, last = starts[0], ends[0]
    indent = old[first][:len(old[first]) - len(old[first].lstrip())]
    return '\n'.join(old[:first + 1] + [indent + line for line in lines] + old[last:])


def main(arguments):
    if arguments not in ([], ['--check']):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    check = arguments == ['--check']
    groups = read_table()
    stale = []
    for path, start, end, make in TARGETS:
        file = ROOT / path
        text = file.read_text(encoding='utf-8')
        new = replaced(path, text, start, end, make(groups))
        if new == text:
            continue
        stale.append(path)
        if not check:
            file.write_text(new, encoding='utf-8')
            print(f'key-table: wrote {path}')
    if check and stale:
        for path in stale:
            print(f'key-table: {path} does not show {SOURCE}; run scripts/key-table.py',
                  file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
