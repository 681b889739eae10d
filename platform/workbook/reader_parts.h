#pragma once
// Pieces of WorkbookReader that tests and fuzzing reach without a file on
// disk: the sheet store, the .xlsx reader over bytes, and the .xls path,
// which reads through a helper program of its own (meet_xls_reader.py) so that a
// hostile .xls can crash, stall or balloon only that helper.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

#include "platform/workbook/workbook.h"

namespace workbook::detail {

using workbook::kBrokenWorkbook;

// No part of a .xlsx archive is read past this many bytes uncompressed, and
// no .xls helper may send more than this.
inline constexpr qint64 kPartCap = qint64(256) * 1024 * 1024;

struct SheetData {
  QString name;
  bool hidden = false;
  QHash<qint64, QVariant> cells;
  int rows = 0;
  int cols = 0;
  bool active = false;               // the sheet the workbook opens on (.xlsx)
  bool date1904 = false;             // its workbook counts days from 1904-01-01
  std::vector<CellRange> merges;     // .xlsx
  // The lines of a cell's own format, two bits a side (left, right, top,
  // bottom from the lowest bits), each a Line value; cells without lines
  // are left out (.xlsx).
  QHash<qint64, quint8> borders;
  // The number format code of each number cell that has one other than the
  // general format.
  QHash<qint64, QString> numberFormats;

  void put(int row, int col, QVariant value);
  // The value at row and col (from 1); null when there is none.
  QVariant at(int row, int col) const;
};

// A part read whole into a document (the workbook, its relationships, its
// styles) is never larger than this: a real one takes kilobytes.
inline constexpr qint64 kWholePartCap = qint64(16) * 1024 * 1024;

// What a .xlsx may hold before it is refused, by name and bound. A meet of
// 200,000 entries gives an entry sheet of 200,000 rows of six columns, 1.2
// million cells, and no other sheet read in is as large: a sheet may hold
// 2 million cells (200,000 rows of ten columns), the workbook 2.5 million in
// all; its texts, shared or in cells, 32 million characters (a name, a
// unit, an event of the entry sheet take a few each). At these bounds the
// reading holds some 400 MB at most (every cell a number with a format and
// lines of its own); sheets and shared strings are read a piece at a time,
// so a file far past them costs no more.
struct XlsxBounds {
  qint64 sheetCells = 2'000'000;
  qint64 workbookCells = 2'500'000;
  qint64 textChars = 32'000'000;
  // One row, one merged range, one shared text: its XML, and its elements
  // and attributes, as no sheet of a meet comes near (16,384 cells of a few
  // elements each).
  qint64 itemBytes = qint64(16) * 1024 * 1024;
  qint64 itemNodes = 400'000;
};

// Reads a .xlsx held in memory; path only names the file in messages.
bool readXlsxBytes(const QByteArray& bytes, const QString& path, std::vector<SheetData>* sheets, QString* error,
                   const XlsxBounds& bounds = XlsxBounds());
bool readXlsxFile(const QString& path, std::vector<SheetData>* sheets, QString* error,
                  const XlsxBounds& bounds = XlsxBounds());

// ---- .xls through the helper ----

struct XlsLimits {
  qint64 addressSpace = qint64(512) * 1024 * 1024;  // bytes of address space for the helper
  int timeoutMs = 20000;                             // wall time for the whole read
  qint64 outputCap = kPartCap;                       // bytes the helper may send
};

// How one run of the helper ended.
struct XlsRun {
  bool started = false;
  bool timedOut = false;
  bool tooMuchOutput = false;
  int waitStatus = -1;  // as waitpid gives it; -1 when it could not be had
  QByteArray output;
};

// The helper is a Python script read through xlrd (python3-xlrd).
inline const QString kXlsHelperName = QStringLiteral("meet_xls_reader.py");
// Its exit status when xlrd cannot be imported, and the child's when Python
// cannot be started.
inline constexpr int kExitNoXlrd = 3;
inline constexpr int kExitNoExec = 127;

// The helper's file next to the program, else where the build put it.
QString xlsHelperPath();
// Runs the helper on one .xls file under the limits.
XlsRun runXlsReader(const QString& helper, const QString& file, const XlsLimits& limits);
// Starts program with args, its standard output through a pipe, under the
// limits; the child is killed on a time-out or when it sends too much.
XlsRun runXlsHelper(const QString& program, const QStringList& args, const XlsLimits& limits);
// Turns what the helper did into sheets, or a refusal in *error. Anything but
// a clean exit with well-formed output is a broken workbook.
bool takeXlsRun(const XlsRun& run, const QString& path, std::vector<SheetData>* sheets, QString* error);
// The pipe format alone (see meet_xls_reader.py for the writer).
enum class XlsParse { Cells, Invalid, Password, Garbage };
XlsParse parseXlsOutput(const QByteArray& out, std::vector<SheetData>* sheets);

}  // namespace workbook::detail
