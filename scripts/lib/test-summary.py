#!/usr/bin/env python3
"""The summary at the end of scripts/test.sh.

  test-summary.py RESULTS

RESULTS holds one folder per step, in the order they ran, each with
  step         three lines: the step's name, its time in seconds, its exit status
  ctest-*.xml  the JUnit results of the CTest runs in it (ctest --output-junit)
  checks       a line per single check: "passed" or "failed", a tab, its name

Prints a line per step with its passed, failed and skipped tests and its time,
then every skipped test with its reason and every failed one. Exit status 0
when every step passed (its commands succeeded and no test failed), 1 if not.
"""
import pathlib
import re
import sys
import xml.etree.ElementTree as ElementTree


def skip_reason(case):
    """Why CTest did not run or counted as skipped a test: the message of a
    skipped GoogleTest case, else the test's last line of output, else what
    CTest says."""
    output = case.findtext('system-out') or ''
    gtest = re.search(r':\d+: Skipped\n(.*?)\n\[  SKIPPED \]', output, re.S)
    if gtest and gtest.group(1).strip():
        return ' '.join(gtest.group(1).split())
    lines = [line.strip() for line in output.splitlines() if line.strip()]
    if lines:
        return lines[-1]
    skipped = case.find('skipped')
    return skipped.get('message', '') if skipped is not None else 'no reason given'


def read_step(folder):
    name, seconds, status = (folder / 'step').read_text().split('\n')[:3]
    step = {'name': name, 'seconds': int(seconds), 'status': int(status),
            'passed': 0, 'failed': [], 'skipped': []}
    for junit in sorted(folder.glob('ctest-*.xml')):
        for case in ElementTree.parse(junit).getroot().iter('testcase'):
            result = case.get('status')
            if result == 'run':
                step['passed'] += 1
            elif result == 'fail':
                step['failed'].append(case.get('name'))
            else:
                step['skipped'].append((case.get('name'), skip_reason(case)))
    checks = folder / 'checks'
    if checks.exists():
        for line in checks.read_text().splitlines():
            result, _, check = line.partition('\t')
            if result == 'passed':
                step['passed'] += 1
            else:
                step['failed'].append(check)
    return step


def duration(seconds):
    return f'{seconds // 60}m {seconds % 60:02d}s'


def main(arguments):
    if len(arguments) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    steps = [read_step(folder) for folder in sorted(pathlib.Path(arguments[0]).iterdir())
             if (folder / 'step').exists()]
    width = max([len(step['name']) for step in steps] + [4])
    print('\n== summary ==')
    print(f'{"step":<{width}}  {"passed":>6}  {"failed":>6}  {"skipped":>7}  {"time":>7}')
    failing = []
    for step in steps:
        ok = step['status'] == 0 and not step['failed']
        note = '' if ok else '  FAILED'
        if step['status'] != 0 and not step['failed']:
            note += f' (stopped with exit status {step["status"]}; see its output above)'
        if not ok:
            failing.append(step['name'])
        print(f'{step["name"]:<{width}}  {step["passed"]:>6}  {len(step["failed"]):>6}  '
              f'{len(step["skipped"]):>7}  {duration(step["seconds"]):>7}{note}')
    for step in steps:
        for test, reason in step['skipped']:
            print(f'skipped in {step["name"]}: {test}: {reason}')
    for step in steps:
        for test in step['failed']:
            print(f'failed in {step["name"]}: {test}')
    total = duration(sum(step['seconds'] for step in steps))
    if failing:
        print(f'{len(failing)} of {len(steps)} steps failed ({", ".join(failing)}), {total} in all')
        return 1
    print(f'all {len(steps)} steps passed, {total} in all')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
