#!/usr/bin/env python3
"""Sorts the ThreadSanitizer reports of one test run into Qt's and ours.

Usage: tsan-reports.py <folder>: every file in it is a ThreadSanitizer log
(log_path=<folder>/report, one file for each process the test ran). Prints
each report that is ours and exits 1 when there is one; says how many were
Qt's.

Qt's libraries are not built with ThreadSanitizer: of what their code does,
ThreadSanitizer sees only the calls it makes to the C library's functions it
wraps (malloc, free, realloc, memcpy, memmove, ...), and it sees none of the
way Qt's threads hand data to one another (QMutex, QWaitCondition and
QSemaphore are atomics and futexes inside libQt6Core). So when Qt's thread
pool or a QFileDialog's file-information thread takes an object another
thread made, ThreadSanitizer sees a free or a copy on one thread after a
malloc or a copy on the other with nothing between them, and tells a race
that is not there.

A report is Qt's only when it is a data race and every access it names was
made by Qt's own code: the first frame under ThreadSanitizer's wrapper is in
one of Qt's libraries. An access made by any code built here (the project's,
or Qt's or the standard library's inline code compiled into it) leaves a
report ours, whatever Qt frames stand further down its stack or in the stack
that made its thread; so does every other kind of report (a lock order, a
thread leak, a use after free, a signal handler) and a report whose stack
ThreadSanitizer could not give.
"""
import os
import re
import sys

ACCESS = re.compile(r"^\s+(Previous )?(atomic )?(read|write) of size", re.I)
FRAME = re.compile(r"^\s+#\d+ .*\(([^()+]+)\+0x[0-9a-f]+\)\s*$")


def is_qt_race(report):
    lines = report.splitlines()
    if not any("WARNING: ThreadSanitizer: data race" in l for l in lines):
        return False
    accesses = 0
    i = 0
    while i < len(lines):
        if not ACCESS.match(lines[i]):
            i += 1
            continue
        accesses += 1
        first = None
        i += 1
        while i < len(lines) and lines[i].lstrip().startswith("#"):
            m = FRAME.match(lines[i])
            module = os.path.basename(m.group(1)) if m else ""
            if first is None and not module.startswith("libtsan.so"):
                first = module
            i += 1
        if first is None or not first.startswith("libQt6"):
            return False
    return accesses >= 2


def reports(text):
    # Each report stands between two lines of '=' signs.
    return [r for r in re.split(r"^=+$", text, flags=re.M) if "ThreadSanitizer:" in r and "WARNING" in r]


def main(folder):
    ours, qts = [], 0
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), errors="replace") as f:
            for r in reports(f.read()):
                if is_qt_race(r):
                    qts += 1
                else:
                    ours.append(r)
    for r in ours:
        sys.stderr.write("==================" + r.rstrip("\n") + "\n==================\n")
    if qts:
        sys.stderr.write(f"ThreadSanitizer: {qts} reports between Qt's own threads inside Qt (scripts/tsan-reports.py)\n")
    if ours:
        sys.stderr.write(f"ThreadSanitizer: {len(ours)} reports on the project's code\n")
    return 1 if ours else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
