#!/usr/bin/python3
"""Compares the import's reading of number cells (read_number_cells) with the
text spreadsheet programs show for them, and counts the disagreements by
kind of format and by cause.

Usage: compare.py CASES.tsv OURS.tsv GNUMERIC.txt [LIBREOFFICE.csv LIBREOFFICE-CASES.tsv] [N]
N: how many unexplained disagreements of each kind to list (8).
"""
import csv
import re
import sys
from collections import Counter, defaultdict

BUILTIN_CURRENCY = {"#5", "#6", "#7", "#8", "#41", "#42", "#43", "#44"}


def norm(t):
    """What a reader sees: the Unicode minus as '-', blanks run together,
    none at either end."""
    return re.sub(r"\s+", " ", t.replace("\u2212", "-").replace("\u00a0", " ")).strip()


def kind(f):
    sections = re.sub(r'"[^"]*"|\\.|\[[^]]*\]', "", f)
    if f.startswith("#") and f[1:].isdigit():
        return "built-in id"
    if re.search(r"\[[<>=]", f):
        return "conditions"
    if re.search(r"[ymdhs]|AM/PM|aaa", sections, re.I) and not re.search(r"[0#?]/", sections):
        return "date or time"
    if "/" in sections:
        return "fraction"
    if re.search(r"E[+-]", sections, re.I):
        return "exponent"
    if "%" in sections:
        return "percent"
    if ";" in sections:
        return "sections"
    if re.search(r"general|@", sections, re.I):
        return "General"
    if re.search(r"\.0", sections):
        return "fixed decimals"
    return "digits"


def exception_form(shown):
    """What the kept exception leaves of a shown number: its digits, point and
    minus, the whole part without leading zeros."""
    t = re.sub(r"[^0-9.\-]", "", shown)
    m = re.fullmatch(r"(-*)0*(\d*)\.(\d*)", t)
    return "%s%s.%s" % (m.group(1), m.group(2) or "0", m.group(3)) if m else t


def fifteen(t):
    """The text with each run of more than 15 significant digits rounded to 15
    and zeros after them, as the reading shows such numbers."""
    def cut(m):
        run = m.group(0)
        if len(run) <= 15:
            return run
        n = int(run)
        shift = len(run) - 15
        rounded = (n + 5 * 10 ** (shift - 1)) // 10 ** shift * 10 ** shift
        return str(rounded)
    return re.sub(r"[1-9]\d{15,}", cut, t)


def cause(f, v, ours, theirs):
    """Why the reading and the program differ, where the difference is known."""
    if re.sub(r"\s", "", ours) == re.sub(r"\s", "", theirs):
        return "blanks only"
    if exception_form(theirs) == ours or exception_form(theirs).lstrip("-") == ours.lstrip("-") and "(" in theirs:
        return "kept exception (digits alone)"
    if f in BUILTIN_CURRENCY and theirs == norm(general(v)):
        return "program lacks built-in id"
    if fifteen(theirs) == ours:
        return "program shows more than 15 digits"
    if v in (1.005, 2.675, 0.005) or "99999999" in theirs:
        return "program rounds the binary value"
    if theirs.startswith("-") and not ours.startswith("-") and ours == theirs[1:].strip():
        return "program writes a minus in a later section"
    if re.search(r"e[+-]", f) and theirs == "":
        return "program lacks lower-case e"
    if kind(f) == "date or time" and v < 0 and ours == "########":
        return "program shows negative dates and times"
    if kind(f) == "date or time" and "aaa" in f and "aaa" in theirs:
        return "program lacks aaaa"
    if kind(f) == "date or time" and v < 61 and ("1899" in theirs or "Dec-99" in theirs or re.search(r"day$", theirs)):
        return "program's days before 1900-03-01"
    if v == 0 and ("1899" in theirs or "1900" in theirs or "Dec-99" in theirs or "Saturday" in theirs or "Sunday" in theirs):
        return "program's day 0"
    return None


def general(v):
    if v == int(v) and abs(v) < 1e15:
        return str(int(v))
    return ("%.15g" % v).replace("e", "E")


def main():
    cases = {}
    for line in open(sys.argv[1], encoding="utf-8"):
        r, c, f, v = line.rstrip("\n").split("\t")
        cases[(int(r), int(c))] = (f, float(v))
    ours = {}
    for line in open(sys.argv[2], encoding="utf-8"):
        r, c, t = (line.rstrip("\n").split("\t") + [""])[:3]
        ours[(int(r), int(c))] = norm(t)
    programs = {}
    rows = [l.rstrip("\n").split("\x1f") for l in open(sys.argv[3], encoding="utf-8")]
    programs["Gnumeric"] = {(r + 1, c + 1): norm(t) for r, row in enumerate(rows) for c, t in enumerate(row)}
    listed = 8
    if len(sys.argv) > 5:
        with open(sys.argv[4], encoding="utf-8", newline="") as fh:
            rows = list(csv.reader(fh))
        present = set()
        for line in open(sys.argv[5], encoding="utf-8"):
            r, c = line.split("\t")[:2]
            present.add((int(r), int(c)))
        programs["LibreOffice"] = {(r + 1, c + 1): norm(t) for r, row in enumerate(rows) for c, t in enumerate(row)
                                   if (r + 1, c + 1) in present}
        listed = int(sys.argv[6]) if len(sys.argv) > 6 else listed
    elif len(sys.argv) > 4:
        listed = int(sys.argv[4])
    print("cells: %d (%d formats x %d values)" % (len(cases), len({c for _, c in cases}), len({r for r, _ in cases})))
    for name, shown in programs.items():
        agree = 0
        by_kind = Counter()
        by_cause = Counter()
        unexplained = defaultdict(list)
        compared = 0
        for key, (f, v) in sorted(cases.items()):
            if key not in shown and name == "LibreOffice":
                continue
            compared += 1
            a, b = ours.get(key, ""), shown.get(key, "")
            if a == b:
                agree += 1
                continue
            k = kind(f)
            by_kind[k] += 1
            why = cause(f, v, a, b)
            if why is None and len(programs) > 1:
                other = [p for p in programs if p != name][0]
                if programs[other].get(key, "") == a:
                    why = "the other program agrees with the reading"
            by_cause[why or "unexplained"] += 1
            if why is None:
                unexplained[k].append((f, v, a, b))
        print("\n%s: %d cells compared, %d agree, %d disagree" % (name, compared, agree, compared - agree))
        print("  by kind: " + ", ".join("%s %d" % kv for kv in by_kind.most_common()))
        print("  by cause: " + ", ".join("%s %d" % kv for kv in by_cause.most_common()))
        for k, items in unexplained.items():
            for f, v, a, b in items[:listed]:
                print("    %-16s %-32r %-22r ours %-24r shown %r" % (k, f, v, a, b))
    if len(programs) > 1:
        g, l = programs["Gnumeric"], programs["LibreOffice"]
        both = [k for k in cases if k in l and g.get(k) == l.get(k)]
        agree = sum(1 for k in both if ours.get(k) == g.get(k))
        print("\ncells both programs show alike: %d; the reading agrees on %d" % (len(both), agree))
        by_cause = Counter()
        rest = []
        for k in both:
            if ours.get(k) == g.get(k):
                continue
            f, v = cases[k]
            why = cause(f, v, ours.get(k, ""), g.get(k, ""))
            by_cause[why or "unexplained"] += 1
            if why is None:
                rest.append((kind(f), f, v, ours.get(k, ""), g.get(k, "")))
        print("  where the reading differs, by cause: " + ", ".join("%s %d" % kv for kv in by_cause.most_common()))
        for k, f, v, a, b in sorted(rest)[:listed * 4]:
            print("    %-16s %-32r %-22r ours %-24r shown %r" % (k, f, v, a, b))


if __name__ == "__main__":
    main()
