#pragma once
// Pieces of WorkbookReader that tests and fuzzing reach without a file on
// disk: the sheet store, the .xlsx reader over bytes, and the .xls path,
// which reads through a helper program of its own (meet_xls_reader.py) so that a
// hostile .xls can crash, stall or balloon only that helper.
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

#include "platform/workbook/workbook.h"

namespace workbook::detail {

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

// The refusals of a workbook past a bound, the same for every file kind.
QString pastSheetCells(const QString& path, const QString& sheet, qint64 bound);
QString pastWorkbookCells(const QString& path, qint64 bound);
QString pastTextChars(const QString& path, qint64 bound);
// What every such refusal ends with.
QString pastBounds();
// The refusal of a number cell that holds no number (an infinity, a NaN, a
// text), the same for every file kind: the value it stood for would be lost
// without a word.
QString notANumberCell(const QString& path, const QString& sheet, int row, int col, const QString& raw);

// The refusal of a workbook saved with a password to open, .xlsx or .xls,
// saying what to do.
QString passwordProtected(const QString& path);
// The refusal of a file of a workbook's kind that holds none.
QString invalidWorkbook(const QString& path);

// Reads a .xlsx held in memory; path only names the file in messages.
// `progress` is told as the read goes on (see WorkbookReader::read). *outcome
// says how the read ended; when the progress stopped it, Cancelled with
// *error untouched.
bool readXlsxBytes(const QByteArray& bytes, const QString& path, std::vector<SheetData>* sheets, QString* error,
                   const XlsxBounds& bounds = XlsxBounds(), const ReadProgress& progress = {},
                   ReadOutcome* outcome = nullptr);
// Reads a .xlsx file; a path that names no plain file is refused as
// openPicked() tells it.
bool readXlsxFile(const QString& path, std::vector<SheetData>* sheets, QString* error,
                  const XlsxBounds& bounds = XlsxBounds(), const ReadProgress& progress = {},
                  ReadOutcome* outcome = nullptr);
// The same over `file`, opened by openPicked() from `path`, which is not
// opened again: it only names the file in messages.
ReadOutcome readXlsxOpen(const QFile& file, const QString& path, std::vector<SheetData>* sheets, QString* error,
                         const XlsxBounds& bounds = XlsxBounds(), const ReadProgress& progress = {});
// Opens a file the user picked (`file` named, not open) without waiting on
// it, as every reader of a picked file does: a pipe nobody writes or a
// device is refused at once, naming it ("“…”不是普通文件，无法读取。"), as
// is a file missing, a folder or one the user may not read. False with
// *error in Chinese.
bool openPicked(QFile& file, QString* error);

// ---- OLE compound files (.xls, and a .xlsx saved with a password) ----

inline const QByteArray kOleSignature = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
// The names of the streams the compound file's directory lists, wherever
// they stand in its tree; nullopt when the file is none or its directory
// cannot be followed.
std::optional<QStringList> oleStreamNames(QIODevice& file);

// ---- .xls through the helper ----

struct XlsLimits {
  qint64 addressSpace = qint64(512) * 1024 * 1024;  // bytes of address space for the helper
  int timeoutMs = 20000;                             // wall time for the whole read
  qint64 outputCap = kPartCap;                       // bytes the helper may send
};

// How one run of the helper ended.
struct XlsRun {
  XlsLimits limits;  // it ran under
  bool started = false;
  bool timedOut = false;
  bool tooMuchOutput = false;
  bool cancelled = false;  // its progress stopped it
  int waitStatus = -1;  // as waitpid gives it; -1 when it could not be had
  QByteArray output;
};

// The helper is a Python script read through xlrd (python3-xlrd).
inline const QString kXlsHelperName = QStringLiteral("meet_xls_reader.py");
// Its exit status when xlrd cannot be imported (missing or broken), and the
// child's when Python cannot be started.
inline constexpr int kExitNoXlrd = 3;
inline constexpr int kExitNoExec = 127;
// Its exit status when it ran out of memory (its address space limit).
inline constexpr int kExitNoMemory = 4;
// Its exit status when xlrd refused a sheet: the file is damaged, and the
// output ends with that sheet's record.
inline constexpr int kExitBrokenSheet = 5;

// The helper's file next to the program, else where the build put it.
QString xlsHelperPath();
// For tests: the helper xlsHelperPath() gives from now on (a script of
// their own that goes wrong on purpose); empty gives the shipped one again.
void useXlsHelper(const QString& path);
// Runs the helper on one .xls file under the limits, the cells it may send
// held to `bounds`.
XlsRun runXlsReader(const QString& helper, const QString& file, const XlsLimits& limits,
                    const XlsxBounds& bounds = XlsxBounds(), const ReadProgress& progress = {});
// Starts program with args, its standard output through a pipe, under the
// limits; the child is killed on a time-out or when it sends too much, or
// when `progress` (told every tenth of a second: bytes received, total
// unknown) returns false.
XlsRun runXlsHelper(const QString& program, const QStringList& args, const XlsLimits& limits,
                    const ReadProgress& progress = {});
// Turns what the helper did into sheets, or a refusal in *error naming the
// file: past a limit or a bound, the bound; a sheet xlrd refused, that sheet
// as damaged; a helper that could not start, found xlrd unusable, ended by a
// signal not ours or with a status of no meaning, or wrote what is not the
// pipe format, the reading program as what failed, the file not called
// damaged; a file xlrd took for no workbook, NotAWorkbook in *outcome. The
// output is parsed telling `progress` (done and total in bytes of the
// output); a run or a parse it stopped: false with *outcome Cancelled,
// *error untouched.
bool takeXlsRun(const XlsRun& run, const QString& path, std::vector<SheetData>* sheets, QString* error,
                const XlsxBounds& bounds = XlsxBounds(), const ReadProgress& progress = {},
                ReadOutcome* outcome = nullptr);
// The pipe format alone (see meet_xls_reader.py for the writer). Past a
// bound (the helper's word or the cells counted here), *sheets ends with the
// sheet that passed it.
// A number cell the helper gives as an infinity or a NaN (NotANumber) is
// named in *badCell, and *sheets ends with its sheet. `progress` is told
// every megabyte (done and total in bytes of `out`); when it says stop:
// Cancelled, *sheets empty.
enum class XlsParse {
  Cells, Invalid, Password, Garbage, PastSheetCells, PastWorkbookCells, PastTextChars, NotANumber, Cancelled
};
struct XlsBadCell {
  int row = 0, col = 0;
  QString raw;
};
XlsParse parseXlsOutput(const QByteArray& out, std::vector<SheetData>* sheets,
                        const XlsxBounds& bounds = XlsxBounds(), XlsBadCell* badCell = nullptr,
                        const ReadProgress& progress = {});

}  // namespace workbook::detail
