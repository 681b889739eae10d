# meet_xls_reader.py <file.xls> [<sheet cells> <workbook cells>]: reads a .xls
# workbook and writes its sheets, cells and number formats to standard
# output for WorkbookReader, refusing a sheet or a workbook of more cells than
# the bounds (2,000,000 and 2,500,000 when not given). The caller
# runs it with /usr/bin/python3 -I, in a process of its own under a memory
# limit and a time-out, and refuses anything but a clean exit with
# well-formed output: a damaged file can then crash, stall or balloon only
# this process.
#
# It reads through xlrd (Debian's python3-xlrd), which gives what the
# spreadsheet program shows a number by: each cell's format and the
# workbook's date system.
#
# Output (bytes; every record ends with a line feed):
#   "MEETXLS 1"
#   then "REFUSED invalid" or "REFUSED password", or
#     "DATE1904"                  when the workbook counts days from 1904
#     any number of "FORMAT <id> <n>", followed by n bytes of the UTF-8
#                                 format code the workbook gives that id
#     any number of "SHEET <n>",  followed by n bytes of UTF-8 name
#       and its cells:
#       "CELL <row> <col> N <n>"        n bytes of a decimal number
#       "CELL <row> <col> N <n> <id>"   the same under format <id>
#       "CELL <row> <col> T <n>"        n bytes of UTF-8 text
#       "CELL <row> <col> B 1"          "1" (TRUE) or "0" (FALSE)
#       or, counted before any of its cells is sent, in place of them:
#       "PAST SHEETCELLS"           the sheet holds more cells than its bound
#       "PAST BOOKCELLS"            the sheets so far hold more than the
#                                   workbook's bound, then nothing more
#   then "END".
# Rows and columns count from 1 and rise within a sheet; numbers are
# finite. A number cell names its format by the workbook's id (none for the
# general format, 0); an id without a FORMAT record is one the file format
# fixes, which the caller knows by its number.
#
# A cell counts as the .xlsx reader counts one: any the file writes, an
# empty one with a format of its own too.
#
# Exit status 3: xlrd cannot be imported (not installed, or broken), which
# is no fault of the file; 4: the memory the caller allows ran out; 5: xlrd
# refused a sheet of the file, which is damaged: the output then ends with
# that sheet's "SHEET" record and "END", naming it. Any other status, or an
# end by a signal, is the helper stopping before it finished.
import os
import sys

MAX_ROWS = 65536
MAX_COLS = 256
EXIT_NO_XLRD = 3
EXIT_NO_MEMORY = 4
EXIT_BROKEN_SHEET = 5


def record(out, head, data):
    out.append(b"%s %d\n" % (head, len(data)))
    out.append(data)
    out.append(b"\n")


def text_bytes(text):
    # A string of the file that is no valid UTF-16 (a lone surrogate) keeps
    # its place, shown as the replacement character.
    return text.encode("utf-8", "replace")


def broken_sheet(stdout, name):
    lines = []
    record(lines, b"SHEET", text_bytes(name))
    stdout.writelines(lines)
    stdout.write(b"END\n")
    stdout.flush()
    return EXIT_BROKEN_SHEET


def main():
    if len(sys.argv) not in (2, 4):
        sys.stderr.write("usage: meet_xls_reader.py <file.xls> [<sheet cells> <workbook cells>]\n")
        return 2
    sheet_bound, book_bound = (int(sys.argv[2]), int(sys.argv[3])) if len(sys.argv) == 4 else (2000000, 2500000)
    try:
        import xlrd
    except MemoryError:
        raise
    except Exception:
        # A package half removed or damaged fails with whatever its import
        # meets, a missing module or a syntax error.
        return EXIT_NO_XLRD
    stdout = sys.stdout.buffer
    stdout.write(b"MEETXLS 1\n")
    try:
        book = xlrd.open_workbook(sys.argv[1], formatting_info=True, on_demand=True, ragged_rows=True,
                                  logfile=open(os.devnull, "w"), verbosity=0)
    except MemoryError:
        raise
    except Exception as e:
        # xlrd refuses a damaged file with whatever error its parsing meets.
        encrypted = isinstance(e, xlrd.XLRDError) and str(e) == "Workbook is encrypted"
        stdout.write(b"REFUSED password\n" if encrypted else b"REFUSED invalid\n")
        stdout.write(b"END\n")
        return 0
    out = []
    if book.datemode == 1:
        out.append(b"DATE1904\n")
    for fmt in book.format_list:
        if fmt.format_str is not None:
            record(out, b"FORMAT %d" % fmt.format_key, text_bytes(fmt.format_str))
    # What a number cell's record line ends with, by its cell format (XF).
    xf_tail = [b" %d\n" % xf.format_key if xf.format_key != 0 else b"\n" for xf in book.xf_list]
    stdout.writelines(out)

    NUMBER, DATE, TEXT = xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE, xlrd.XL_CELL_TEXT
    BOOLEAN, ERROR, EMPTY = xlrd.XL_CELL_BOOLEAN, xlrd.XL_CELL_ERROR, xlrd.XL_CELL_EMPTY
    book_cells = 0
    for index in range(book.nsheets):
        try:
            sheet = book.sheet_by_index(index)
        except MemoryError:
            raise
        except Exception:
            sheet = None
        if sheet is None or sheet.nrows > MAX_ROWS or sheet.ncols > MAX_COLS:
            return broken_sheet(stdout, book.sheet_names()[index])
        lines = []
        record(lines, b"SHEET", text_bytes(sheet.name))
        put = lines.append
        # xlrd 1.2's own rows, read in place: its public ones are copies, and
        # it has none of the cells' formats.
        all_types, all_values, all_xfs = sheet._cell_types, sheet._cell_values, sheet._cell_xf_indexes
        cells = sum(len(types) - types.count(EMPTY) for types in all_types)
        book_cells += cells
        past = b"SHEETCELLS" if cells > sheet_bound else b"BOOKCELLS" if book_cells > book_bound else None
        if past:
            stdout.writelines(lines)
            stdout.write(b"PAST %s\nEND\n" % past)
            stdout.flush()
            return 0
        for r in range(sheet.nrows):
            values = all_values[r]
            xfs = all_xfs[r]
            row = r + 1
            for c, kind in enumerate(all_types[r]):
                if kind == NUMBER or kind == DATE:
                    # An infinity or a NaN goes as repr spells it ("inf",
                    # "nan"): the reader refuses the file naming the cell,
                    # as it does such a cell of an .xlsx.
                    number = repr(values[c]).encode("ascii")
                    xf = xfs[c]
                    tail = xf_tail[xf] if 0 <= xf < len(xf_tail) else b"\n"
                    put(b"CELL %d %d N %d%s%s\n" % (row, c + 1, len(number), tail, number))
                elif kind == TEXT:
                    if values[c]:
                        record(lines, b"CELL %d %d T" % (row, c + 1), text_bytes(values[c]))
                elif kind == BOOLEAN:
                    put(b"CELL %d %d B 1\n%d\n" % (row, c + 1, 1 if values[c] else 0))
                elif kind == ERROR:
                    text = xlrd.error_text_from_code.get(values[c])
                    if text:
                        record(lines, b"CELL %d %d T" % (row, c + 1), text.encode("ascii"))
            if len(lines) > 16384:
                stdout.writelines(lines)
                lines = []
                put = lines.append
        stdout.writelines(lines)
        book.unload_sheet(index)
    stdout.write(b"END\n")
    stdout.flush()
    return 0


if __name__ == "__main__":
    try:
        status = main()
    except MemoryError:
        # Nothing more may be allocated: no message, only the status.
        os._exit(EXIT_NO_MEMORY)
    sys.exit(status)
