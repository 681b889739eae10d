#pragma once
// The entry tools applied to the entries' working copy: each sorts it as its
// command does, reads the rows once, works out the changes and writes them
// into the copy (pending until the next batch write).
#include <QHash>
#include <QList>
#include <QVector>

#include <vector>

#include "chair/entries/bib_numbering.h"
#include "chair/entries/entry_checks.h"
#include "chair/entries/entry_rows.h"
#include "chair/vozer_module.h"
#include "platform/db/recordset.h"

namespace chair::entries {

// Many rows added, deleted or edited at once: the grids showing the recordset are
// told once, as a view rebuilt, instead of row by row (each of which costs a
// grid a pass over all its rows).
class BulkChange {
 public:
  explicit BulkChange(db::Recordset& rs);
  // Tells the grids now, once: what a grid throws as it reads the rows
  // again (memory run out) reaches the caller, where the destructor could
  // only end the program.
  void end();
  // end(), when it was not called.
  ~BulkChange();
  BulkChange(const BulkChange&) = delete;
  BulkChange& operator=(const BulkChange&) = delete;

 private:
  db::Recordset& rs_;
  bool wasBlocked_;
  bool ended_ = false;
};

// What the user is told when the working copy could not be written: the
// changes stay pending, followed by the database's reason.
QString writeFailureMessage(const db::Recordset& rs);

// Bookmarks of the rows of the current view, in view order.
QVector<db::Bookmark> bookmarksOf(const db::Recordset& rs);
// Bookmarks of the rows a check's plan can stop at (the rows of its steps and
// its stop row), by their position in the current view.
QHash<int, db::Bookmark> stopBookmarks(const db::Recordset& rs, const CheckPlan& plan);
// Writes the edits into the rows they name: positions in the current view,
// which the edits leave as it is.
void applyEdits(db::Recordset& rs, const QVector<RowEdit>& edits);
// Writes the edits into the rows they name (indexes into `marks`).
void applyEdits(db::Recordset& rs, const QVector<db::Bookmark>& marks,
                const QVector<ResultEdit>& edits);
// The same edits as values for Recordset::writeValues, in their order.
std::vector<db::Recordset::CellWrite> cellWritesOf(const db::Recordset& rs, const QVector<db::Bookmark>& marks,
                                                   const QVector<ResultEdit>& edits);
// Deletes the bookmarked rows and moves to the first row left.
void deleteEntryRows(db::Recordset& rs, const QList<db::Bookmark>& marks);
// The same for the rows at these positions of the current view.
void deleteEntryRowsAt(db::Recordset& rs, QVector<int> positions);
// Appends rows with their six entry fields.
void appendEntries(db::Recordset& rs, const QVector<EntryRow>& rows);

// Numbering: sorts by 单位,姓名 and gives the bibs (codes from `units`).
NumberingOutcome numberEntries(db::Recordset& entries, const db::Recordset& units,
                               NumberingRule rule);
// Same-name correction: sorts by 姓名,项目码; leaves the row it stopped at current.
CorrectionOutcome correctEntries(db::Recordset& entries);
// Split: sorts by 姓名,项目码 and appends the sub-entries; the number of rows added.
int splitEntries(db::Recordset& entries, const VozerModule& m);

}  // namespace chair::entries
