#!/usr/bin/env python3
"""Reads the sanitizer reports of a run (one file per process that reported)
and fails when any of them counts.

    check-reports.py REPORT_DIR SUPPRESSIONS SOURCE_DIR BUILD_DIR

Every error of AddressSanitizer and every runtime error of
UndefinedBehaviorSanitizer counts. A leak counts when any frame of its stack
is the program's own (a source file of the tree, or a binary of the build),
whatever else the stack holds, but for one kind: a block that the engine's
own code made while doing what a call of ours asked for. Its stack runs
from the allocation through frames of a library that the suppressions file
names on an "# engine-only: LIBRARY" line (a comment to LeakSanitizer, which
has applied the file's leak: lines already) up to the innermost frame of
ours, and the frame that allocated is none of the functions the library
exports, which our code calls. Such a block is the engine's to free: the
page process's message filters, for one, made when a page of ours starts a
page process and released on the engine's I/O thread, which does not
always run once more at exit. A block that our code, Qt's other libraries
or the engine's exported functions made for a call of ours still counts.
A direct leak with no frame of ours is let go only when a frame lies in an
engine-only library; anything else counts too. An indirect leak with no
frame of ours is let go: it is reachable only from other leaked blocks, and
a direct leak holds it, which is judged itself.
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


def is_engine_only(frame, libraries):
    return os.path.basename(frame[1]) in libraries


def made_by_the_engine(frames, roots, libraries):
    """Whether the engine's own code made the block, inside a call of ours."""
    inner = []
    for frame in frames:
        if is_ours(frame, roots):
            break
        inner.append(frame)
    else:
        return False
    # The allocating frame has no name when it is the engine's own code:
    # the library's Chromium and internal functions are stripped.
    return bool(inner) and not inner[0][0] and all(is_engine_only(f, libraries) for f in inner)


def check_text(text, roots, libraries):
    """The parts of one report's text that count; empty when none does."""
    counted = []
    if re.search(r"ERROR: AddressSanitizer|runtime error:", text):
        counted.append(text)
        return counted
    for leak in LEAK.finditer(text):
        frames = frames_of(leak.group(4))
        if any(is_ours(f, roots) for f in frames):
            if not made_by_the_engine(frames, roots, libraries):
                counted.append("ours: " + leak.group(0))
        elif leak.group(1) == "Direct" and not any(is_engine_only(f, libraries) for f in frames):
            counted.append("not in an engine-only library: " + leak.group(0))
    if "ERROR: LeakSanitizer" in text and not LEAK.search(text):
        counted.append(text)
    return counted


def check(path, roots, libraries):
    """The parts of one report file that count."""
    with open(path, errors="replace") as report:
        return check_text(report.read(), roots, libraries)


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
