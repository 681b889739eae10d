#pragma once
// A station's import of the check-in list file into its heat table, the
// desk's and the field's alike: the rows of every record, all or none.
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

#include "common/checkin_list_file.h"

namespace db {
class Recordset;
}
namespace ui {
class Progress;
}

namespace common {

struct CheckInListImport {
  int records = 0;   // records read and written
  QString refusal;   // the file cannot be read whole: the reader's words, naming the file
  QString error;     // a write failed, or the table is not the station's
  bool cancelled = false;  // the progress said stop
  // The rows were written but the working copy could not read them back:
  // error says why.
  bool writtenNotShown = false;
  bool ok() const { return refusal.isEmpty() && error.isEmpty() && !cancelled; }
};

// Where a station puts a record: the table's column of each of its values
// (the other columns stay Null), and, for a record that gives a second row
// with another heat number, that number (the empty text for none).
struct CheckInListRows {
  std::array<int, kCheckInListValues> columns{};
  std::function<QString(const QString& heat)> secondHeat;
};

// Adds the rows of each record of the list at `path` to the table the open
// recordset `table` holds, in one transaction on a connection of its own:
// the rows are written as the file is read, so that the list costs no more
// memory than a piece of it. A refused file, a failed write or the progress
// saying stop undoes them all: the table is as it was, and so is the
// working copy. Otherwise the working copy reads the table again and holds
// the rows as stored, in its filter and sort.
// A throw (memory run out) leaves it only before the commit, with nothing
// written; from the commit on, the outcome tells what was done.
// `progress`, when given, is told each piece of the file; its 取消 is heard
// up to the commit (Progress::passPointOfNoReturn), and it is told the rows
// read back after it, so that the windows paint until the import ends.
CheckInListImport importCheckInList(db::Recordset& table, const QString& path, const CheckInListRows& rows,
                                    ui::Progress* progress = nullptr);

// What a station tells the user of an import that neither finished nor was
// cancelled, naming the file at `path` and what failed, and whether it is a
// refusal of the file (a warning) rather than a failure of the computer's;
// `table` is the station's name for its heat table ("赛程表", "检录表").
struct CheckInImportMessage {
  QString text;
  bool refusal = false;
};
CheckInImportMessage checkInImportMessage(const CheckInListImport& outcome, const QString& path,
                                          const QString& table);

}  // namespace common
