#!/usr/bin/python3
"""Writes the sheet of the read bench: 200,000 rows of three number columns,
under 0.00, m:ss.00 and General (the timing results an import meets).

Usage: make_bench_sheet.py OUT.xlsx [ROWS]
"""
import random
import sys
import os

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_workbook import write_package  # noqa: E402


def main():
    out = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 200000
    rng = random.Random(7)
    styles = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
              '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
              '<numFmts count="1"><numFmt numFmtId="164" formatCode="m:ss.00"/></numFmts>'
              '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
              '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
              '<borders count="1"><border/></borders>'
              '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
              '<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
              '<xf numFmtId="2" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>'
              '<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>'
              '</cellXfs></styleSheet>')
    parts = []
    for r in range(1, rows + 1):
        a = rng.randint(1000, 99999) / 100
        b = rng.randint(5000, 50000) / 100 / 86400
        c = rng.randint(1000, 99999) / 100
        parts.append('<row r="%d"><c r="A%d" s="1"><v>%r</v></c><c r="B%d" s="2"><v>%r</v></c>'
                     '<c r="C%d"><v>%r</v></c></row>' % (r, r, a, r, b, r, c))
    sheet = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
             + "".join(parts) + '</sheetData></worksheet>')
    write_package(out, "results", styles, sheet)

if __name__ == "__main__":
    main()
