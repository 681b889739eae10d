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

Three more kinds are Qt's, each a hand-over inside Qt that the record of an
earlier access cannot show (of an earlier access ThreadSanitizer keeps only
the frames of code built with it, and on a busy thread it may keep none):
- an access against the allocation of its block by Qt's code on another
  thread: the block came from Qt, and only Qt wrote it since, so it reached
  this thread through Qt (an event Qt's file-information thread posts to the
  window thread, whose type the project's event filters read);
- Qt's code freeing a block against the block's allocation on another thread
  (a page of the thread pool's queue, whose allocation shows under the
  project's frames that called into Qt);
- Qt's code freeing a block against an earlier access ThreadSanitizer can no
  longer give.
The project's own hand-overs through Qt are told to ThreadSanitizer
(platform/hand_over.h), so none of these stands for one of them; the
project's own use of a block is an access of its own, and every other report
with a stack that cannot be given stays ours.
"""
import os
import re
import sys

ACCESS = re.compile(r"^\s+(Previous )?(atomic )?(read|write) of size", re.I)
FRAME = re.compile(r"^\s+#\d+ .*\(([^()+]+)\+0x[0-9a-f]+\)\s*$")


ALLOCATES = re.compile(r"^\s+#0 (malloc|calloc|realloc|operator new)\b")
FREES = re.compile(r"^\s+#0 (free|operator delete)\b")


LOST = "[failed to restore the stack]"


def accesses_of(report):
    """Each access a report names: (first module under the wrapper, what
    the wrapper was: 'allocation', 'free', 'lost' (no stack) or None)."""
    lines = report.splitlines()
    found = []
    i = 0
    while i < len(lines):
        if not ACCESS.match(lines[i]):
            i += 1
            continue
        first = None
        kind = None
        i += 1
        if i < len(lines) and ALLOCATES.match(lines[i]):
            kind = "allocation"
        elif i < len(lines) and FREES.match(lines[i]):
            kind = "free"
        elif i < len(lines) and lines[i].strip() == LOST:
            kind = "lost"
        while i < len(lines) and lines[i].lstrip().startswith("#"):
            m = FRAME.match(lines[i])
            module = os.path.basename(m.group(1)) if m else ""
            if first is None and not module.startswith("libtsan.so"):
                first = module
            i += 1
        found.append((first or "", kind))
    return found


def is_qt_race(report):
    if "WARNING: ThreadSanitizer: data race" not in report:
        return False
    accesses = accesses_of(report)
    if len(accesses) < 2:
        return False
    if all(first.startswith("libQt6") for first, _ in accesses):
        return True
    if len(accesses) != 2:
        return False
    if any(kind == "allocation" and first.startswith("libQt6") for first, kind in accesses):
        return True
    free = next((a for a in accesses if a[1] == "free"), None)
    if free is None or not free[0].startswith("libQt6"):
        return False
    other = next(a for a in accesses if a is not free)
    return other[1] in ("allocation", "lost")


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
