#!/usr/bin/python3
"""Writes a workbook of many number formats times many values, one format a
column, one value a row, for comparing the import's reading of number cells
with what spreadsheet programs show. Outside CI: run by compare.sh.

Usage: make_workbook.py OUT.xlsx CASES.tsv [SEED]
CASES.tsv lists row, column, format (or #id for a built-in one) and value.
"""
import os
import random
import sys
import zipfile
from xml.sax.saxutils import escape

FORMATS = [
    # plain digits, rounding, grouping
    "0", "0.0", "0.00", "0.000", "0.0000", "#,##0", "#,##0.00", "#,##0.000", "#", "#.##", "0.0#", "#.00",
    "00000", "000.00", "?.??", "??0.0?", "#,###", "0,", "0.00,", "#,##0,", "#,##0,,", "0.0,,",
    # literal text around digits
    '0.00"秒"', '0.00 "秒"', '0.00"s"', '"用时"0.00', '0"米"00', '"-"0.00', '"+"0.00', "0.00_)", '0.00\\"',
    "\\$#,##0.00", "[$¥-804]#,##0.00", "[$$-409]#,##0.00", '"¥"#,##0.00', "#,##0.00 [$€-407]",
    # sections and signs
    "0.00;0.00", "0.00;-0.00", "0.00;(0.00)", "0.00_);[Red](0.00)", "#,##0.00;-#,##0.00", "0;-0;0",
    '0.00;-0.00;"零"', '0.00;"犯规"', '0.00;-0.00;"-"', '0.00;;"零"', "0.00;;", ";;;", '0;"负"0', "0.0;[Red]-0.0",
    "General;-General", '"合计"General', "General", "@", '0.00;-0.00;0.00;"文本"@',
    # conditions
    "[<1]0.000;0.00", "[>=100]#,##0.00;-#,##0.00", "[>=0]0.00;\"-\"", "[=0]# ?/4;-# ?/4;\"n/a\"",
    "[>=100]0.0;0.00", "[<0]\"负\"0.00;0.00", "[>100]0;[<-100]0.0;0.00", "[<=-1]0;0.000",
    "[>1]0.00", "[=1]\"一\";[=2]\"二\";0", "[Red][<0]0.00;[Blue]0.00", "[<>0]0.0;\"零\"",
    # percents
    "0%", "0.0%", "0.00%", "#,##0%", "#%", "0.0#%", "0%;(0%)", '0.00"%"', "0%%",
    # exponents
    "0.00E+00", "0.0E+0", "##0.0E+0", "0E+00", "0.00E-00", "00.0E+0", "#.##E+00", "0.000e+0", "###.0E+00",
    # fractions
    "# ?/?", "# ??/??", "# ???/???", "?/?", "??/??", "# ?/4", "# ?/8", "# ??/16", "# ?/10", "# ??/100",
    "0/666666666", "?/100000000", "0 0/0", "# ?/2", '# ?/?"秒"', "#/###", "0 ?/1000",
    # dates and times
    "m:ss.00", "mm:ss.00", "m:ss.0", "[mm]:ss.00", "[ss].00", "ss.00", "h:mm:ss", "[h]:mm:ss", "h:mm AM/PM",
    "yyyy-mm-dd", "yyyy/m/d", 'yyyy"年"m"月"d"日"', "d-mmm-yy", "dddd", "[$-804]aaaa", "mmm-yy", "yyyy-mm-dd hh:mm",
    # built-in ids
    "#1", "#2", "#3", "#4", "#5", "#6", "#7", "#8", "#9", "#10", "#11", "#12", "#13", "#37", "#38", "#39", "#40",
    "#41", "#42", "#43", "#44", "#48",
]

VALUES = [
    0, 1, -1, 0.5, -0.5, 0.045, 0.005, 62.345, 12.2, 130.5, 128.4, 1.999999999, 2.5, -2.5, 12.5, -12.5, 23.31,
    -23.31, 1234.5, -1234.5, 1234567.891, 0.00144791666666667, 0.1 + 0.2, 3.14159265358979, -3.5, 1e-7, 0.0004,
    -0.0004, 99.995, 999.9999, 28123, -28123, 45413, 45413.75, 0.75, 1e15, 999999999999999, 1.5e15, 1e20,
    -1e20, 2e13, 2e14, 123456789012345678, 0.1, 0.999, 100, -100, 150, -150, 1.005, 2.675, 0.25, 1e-20, 9.99999999999999e14,
]


def random_format(rng):
    """A random number format built of the pieces spreadsheets use."""
    def digits():
        whole = rng.choice(["0", "#", "#,##0", "?", "00", "#0", "?0", "###", "0,"])
        dec = rng.choice(["", ".0", ".00", ".000", ".#", ".##", ".0#", ".??", "."])
        return whole + dec

    def section():
        kind = rng.random()
        if kind < 0.15:
            body = digits() + rng.choice(["E+00", "E+0", "E-00"]) if "," not in digits() else "0.0E+00"
        elif kind < 0.3:
            body = rng.choice(["#", "0", ""]) + rng.choice([" ", ""]) + rng.choice(["?", "??", "0", "#"]) + "/" + \
                rng.choice(["?", "??", "4", "8", "16", "100", "3"])
        elif kind < 0.4:
            body = digits() + "%"
        elif kind < 0.48:
            body = '"' + rng.choice(["无", "-", "n/a", "零"]) + '"'
        else:
            body = digits()
        pre = rng.choice(["", "", '"¥"', "-", '"+"', "(", "$", '"第"'])
        post = rng.choice(["", "", '"秒"', ")", "_)", " ", '"米"', "\\m"])
        return pre + body + post

    n = rng.choice([1, 1, 2, 2, 3])
    secs = [section() for _ in range(n)]
    if rng.random() < 0.25:
        b = rng.choice(["0", "1", "100", "-1", "0.5"])
        secs[0] = "[" + rng.choice(["<", ">", ">=", "<=", "="]) + b + "]" + secs[0]
        if n == 1:
            secs.append(section())
    if rng.random() < 0.15:
        secs[0] = "[Red]" + secs[0]
    return ";".join(secs)


def write_package(out, sheet_name, styles, sheet):
    """Writes a one-sheet .xlsx of the given styles and sheet parts."""
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
                   '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
                   '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
                   '</Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
                   '</Relationships>')
        z.writestr("xl/workbook.xml",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                   '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                   'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
                   '<sheets><sheet name="%s" sheetId="1" r:id="rId1"/></sheets></workbook>' % escape(sheet_name))
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
                   '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>'
                   '</Relationships>')
        z.writestr("xl/styles.xml", styles)
        z.writestr("xl/worksheets/sheet1.xml", sheet)

def main():
    out, cases = sys.argv[1], sys.argv[2]
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 63
    rng = random.Random(seed)
    formats = list(FORMATS)
    while len(formats) < len(FORMATS) + 120:
        f = random_format(rng)
        if f not in formats:
            formats.append(f)
    # A slice of the formats only (COLUMNS=first:last, counted from 1), for a
    # program that takes long over some of them.
    if os.environ.get("COLUMNS_SLICE"):
        first, last = (int(x) for x in os.environ["COLUMNS_SLICE"].split(":"))
        formats = formats[first - 1:last]
    own = {}
    xfs = []
    for f in formats:
        if f.startswith("#") and f[1:].isdigit():
            xfs.append(int(f[1:]))
        else:
            own.setdefault(f, 164 + len(own))
            xfs.append(own[f])
    numfmts = "".join('<numFmt numFmtId="%d" formatCode="%s"/>' % (i, escape(f, {'"': "&quot;"}))
                      for f, i in own.items())
    styles = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
              '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
              '<numFmts count="%d">%s</numFmts>'
              '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
              '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
              '<borders count="1"><border/></borders>'
              '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
              '<cellXfs count="%d"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>%s</cellXfs>'
              '</styleSheet>') % (len(own), numfmts, len(xfs) + 1,
                                  "".join('<xf numFmtId="%d" fontId="0" fillId="0" borderId="0" xfId="0" '
                                          'applyNumberFormat="1"/>' % i for i in xfs))

    def col(n):
        s = ""
        while n:
            n, r = divmod(n - 1, 26)
            s = chr(65 + r) + s
        return s

    # LibreOffice 7.4 does not come back from some fractions of very large or
    # very small numbers: its copy leaves such cells out (SMALL_ONLY=1).
    small_only = os.environ.get("SMALL_ONLY") == "1"
    rows = []
    lines = []
    for r, v in enumerate(VALUES, start=1):
        cells = []
        for c, f in enumerate(formats, start=1):
            if small_only and ("/" in f or f in ("#12", "#13")) and (abs(v) >= 1e9 or 0 < abs(v) < 1e-6):
                continue
            cells.append('<c r="%s%d" s="%d"><v>%s</v></c>' % (col(c), r, c, repr(float(v))))
            lines.append("%d\t%d\t%s\t%r" % (r, c, f, float(v)))
        rows.append('<row r="%d">%s</row>' % (r, "".join(cells)))
    sheet = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
             '<sheetData>%s</sheetData></worksheet>') % "".join(rows)
    write_package(out, "formats", styles, sheet)
    with open(cases, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    print("%d formats x %d values = %d cells" % (len(formats), len(VALUES), len(formats) * len(VALUES)))


if __name__ == "__main__":
    main()
