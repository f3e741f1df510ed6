#!/usr/bin/env python3
"""Reads the sanitizer reports of a run (one file per process that reported)
and fails when any of them counts.

    check-reports.py REPORT_DIR SUPPRESSIONS SOURCE_DIR BUILD_DIR

Every error of AddressSanitizer and every runtime error of
UndefinedBehaviorSanitizer counts. A leak counts when any frame of its stack
is the program's own (a source file of the tree, or a binary of the build),
whatever else the stack holds. A direct leak with no frame of ours is let
go only when a frame lies in a library that the suppressions file names on
an "# engine-only: LIBRARY" line (a comment to LeakSanitizer, which has
applied the file's leak: lines already); anything else counts too. An
indirect leak with no frame of ours is let go: it is reachable only from
other leaked blocks, and a direct leak holds it, which is judged itself.
"""

import os
import re
import sys

LEAK = re.compile(r"^(Direct|Indirect) leak of (\d+) byte\(s\) in (\d+) object\(s\) allocated from:\n((?:    #.*\n)+)",
                  re.MULTILINE)
# "#3 0x7f… in Function file:line" or "#3 0x7f…  (/path/module+0x1234)"
FRAME = re.compile(r"#\d+ 0x[0-9a-f]+\s+(?:in (?P<function>.*?)\s+)?(?:\((?P<module>[^+)]+)\+0x[0-9a-f]+\)|(?P<file>\S+))?$")


def engine_only_libraries(path):
    libraries = []
    with open(path) as supp:
        for line in supp:
            match = re.match(r"#\s*engine-only:\s*(\S+)", line)
            if match:
                libraries.append(match.group(1))
    return libraries


def frames_of(stack):
    frames = []
    for line in stack.splitlines():
        match = FRAME.search(line.strip())
        if match:
            frames.append((match.group("function") or "", match.group("module") or "", match.group("file") or ""))
    # The allocator's own frames (the sanitizer's interceptors) say nothing.
    return [f for f in frames if "libsanitizer" not in f[2]]


def is_ours(frame, roots):
    _, module, source = frame
    return any(path.startswith(root) for path in (module, source) if path for root in roots)


def check(path, roots, libraries):
    """The parts of one report that count, as text; empty when none does."""
    with open(path, errors="replace") as report:
        text = report.read()
    counted = []
    if re.search(r"ERROR: AddressSanitizer|runtime error:", text):
        counted.append(text)
        return counted
    for leak in LEAK.finditer(text):
        frames = frames_of(leak.group(4))
        if any(is_ours(f, roots) for f in frames):
            counted.append("ours: " + leak.group(0))
        elif leak.group(1) == "Direct" and not any(os.path.basename(f[1]) in libraries for f in frames):
            counted.append("not in an engine-only library: " + leak.group(0))
    if "ERROR: LeakSanitizer" in text and not LEAK.search(text):
        counted.append(text)
    return counted


def main():
    report_dir, suppressions, source_dir, build_dir = sys.argv[1:5]
    roots = [os.path.realpath(source_dir) + "/", os.path.realpath(build_dir) + "/"]
    libraries = engine_only_libraries(suppressions)
    failed = 0
    let_go = 0
    for name in sorted(os.listdir(report_dir)):
        counted = check(os.path.join(report_dir, name), roots, libraries)
        if counted:
            failed += 1
            print("==== %s" % name)
            print("\n".join(counted))
        else:
            let_go += 1
    print("sanitizer reports: %d counted, %d with only the engine's leaks" % (failed, let_go))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
