# xls_seeds.py <folder>: writes the .xls workbooks the fuzz seeds are made
# from, through python3-xlwt: book.xls (a sheet of names, a number far out,
# a date, a second sheet), nobook.xls (its first 600 bytes) and field.xls (a
# field result sheet: the heat table's field names, then two heats).
# fuzz_seeds runs the programs' own .xls reader on each.
import datetime
import sys

import xlwt

d = sys.argv[1]
book = xlwt.Workbook(encoding="utf-8")
s = book.add_sheet("报名表")
for r, row in enumerate([("序", "姓名", "性别", "单位"), (1, "张三", "男", "一中"), (2, "李四", "女", "二中")]):
    for c, v in enumerate(row):
        s.write(r, c, v)
s.write(5, 27, 12.5)
s.write(6, 1, datetime.date(2026, 5, 1), xlwt.easyxf(num_format_str="YYYY-MM-DD"))
book.add_sheet("Sheet2").write(0, 0, "001")
book.save(d + "/book.xls")
with open(d + "/book.xls", "rb") as whole, open(d + "/nobook.xls", "wb") as cut:
    cut.write(whole.read()[:600])

field = xlwt.Workbook(encoding="utf-8")
s = field.add_sheet("100米男甲决赛")
names = ["小组序号", "项目码", "组码", "属性"] + [k + str(n) for k in ("姓名", "成绩", "单位", "编码", "名次") for n in range(1, 9)]
for c, v in enumerate(names):
    s.write(0, c, v)
for r in (1, 2):
    row = [str(r), "100米", "男甲", "决赛"] + ["张%d" % n for n in range(1, 9)] + [12.5 + n for n in range(8)] \
        + ["一中"] * 8 + ["0%d" % n for n in range(1, 9)] + [n for n in range(1, 9)]
    for c, v in enumerate(row):
        s.write(r, c, v)
field.save(d + "/field.xls")
