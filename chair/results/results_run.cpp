#include "chair/results/results_run.h"

#include <QWidget>

#include "chair/entries/entry_rows.h"
#include "chair/entries/working_copy.h"
#include "chair/meet/catalogue.h"
#include "chair/results/results_steps.h"
#include "platform/db/recordset.h"
#include "platform/ui/prompter.h"

namespace chair::results {

namespace {

// The window's busy pointer for the life of a step.
class BusyPointer {
 public:
  explicit BusyPointer(QWidget* w) : w_(w) {
    if (w_) w_->setCursor(Qt::WaitCursor);
  }
  ~BusyPointer() {
    if (w_) w_->unsetCursor();
  }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;

 private:
  QWidget* w_;
};

using Step = std::function<StepOutcome(QVector<EntryRow>)>;

// A step run on the working copy as it stands: sorted by `sortText` (none
// when empty), its `fields` read once. The sort is undone when the step ended
// before its own sort. `marks` are the rows in the order the step walked them.
struct StepRun {
  StepOutcome out;
  QVector<db::Bookmark> marks;
};

StepRun runOnCopy(db::Recordset& rs, const QString& sortText, EntryFields fields, const Step& step) {
  const db::Sort before = rs.sort();
  if (!sortText.isEmpty()) rs.setSort(sortText);
  StepRun run;
  run.marks = entries::bookmarksOf(rs);
  run.out = step(entries::readEntries(rs, fields));  // the rows move into the step
  if (!sortText.isEmpty() && !run.out.sorted) rs.setSort(before);
  return run;
}

// The step's fields go into the copy as pending changes (the grids told
// once, by applyEdits).
void keepPending(db::Recordset& rs, const StepRun& run) {
  entries::applyEdits(rs, run.marks, run.out.edits);
}

// The row the step stopped at becomes current.
void goToStop(db::Recordset& rs, const StepRun& run) {
  const int stop = run.out.stopIndex;
  if (stop >= 0 && stop < run.marks.size()) rs.setBookmark(run.marks[stop]);
}

// A step that ran to its end has the grid refreshed, the working copy written
// in one batch and only then its closing message shown; one that stopped
// early leaves its fields pending for the next batch write. With nothing else
// pending, the fields go to the table in that one transaction straight from
// the step, without first becoming a pending change each; a refused write
// leaves them pending as the batch write would.
bool runStep(const StepContext& c, const QString& sortText, EntryFields fields, const Step& step) {
  db::Recordset& rs = c.entries;
  rs.update();
  const bool othersPending = rs.hasPendingChanges();
  const StepRun run = runOnCopy(rs, sortText, fields, step);
  const StepOutcome& out = run.out;
  if (!out.completed) {
    keepPending(rs, run);
    goToStop(rs, run);
    if (!out.message.isEmpty()) c.prompter.message(out.message);
    return false;
  }
  bool written = false;
  QString refused;
  if (!othersPending && !out.edits.isEmpty()) {
    written = rs.writeValues(entries::cellWritesOf(rs, run.marks, out.edits));
    if (written) {
      // The row of the last field written is current, as when the fields go
      // into the copy one by one.
      rs.setBookmark(run.marks[out.edits.last().index]);
    } else {
      refused = entries::writeFailureMessage(rs);
      keepPending(rs, run);
    }
  } else {
    keepPending(rs, run);
  }
  goToStop(rs, run);
  if (c.refreshGrid) c.refreshGrid();
  if (refused.isEmpty() && !written && !rs.updateBatch()) refused = entries::writeFailureMessage(rs);
  if (!refused.isEmpty()) {
    c.prompter.message(refused, ui::MessageKind::Warning);
    return false;
  }
  c.prompter.message(out.message);
  return true;
}

// A whole table read once through a read-only recordset of the step's own;
// false, with the user told, when it cannot be opened.
bool openTable(db::Recordset& rs, const QString& connString, const QString& table,
               ui::Prompter& p) {
  if (rs.open(connString, table, db::LockMode::ReadOnly)) return true;
  p.message(table + QStringLiteral("表未能打开：") + rs.lastError(), ui::MessageKind::Warning);
  return false;
}

}  // namespace

bool runCombinedResults(const StepContext& c, const VozerModule& m) {
  BusyPointer busy(c.window);
  db::Recordset heats;
  if (!openTable(heats, m.connString, QStringLiteral("比赛进程"), c.prompter)) return false;
  const Finals finals = readFinals(heats);
  heats.close();
  const Dialogue d = dialogueOf(c.prompter);
  return runStep(c, kByNameAndEvent, kCombinedResultsFields, [&](QVector<EntryRow> rows) {
    return combinedResultsStep(std::move(rows), finals, m, d);
  });
}

bool runCombinedRanking(const StepContext& c, const VozerModule& m) {
  BusyPointer busy(c.window);
  return runStep(c, kByEventAndGroup, kCombinedRankingFields,
                 [&](QVector<EntryRow> rows) { return combinedRankingStep(std::move(rows), m); });
}

bool runFinalPlaces(const StepContext& c, const VozerModule& m,
                    const std::function<void()>& beforeReading) {
  if (!m.ScoringConfirmed) {
    c.prompter.message(kScoringNotConfirmed);
    return false;
  }
  if (beforeReading) beforeReading();
  BusyPointer busy(c.window);
  db::Recordset heats;
  if (!openTable(heats, m.connString, QStringLiteral("比赛进程"), c.prompter)) return false;
  const Finals finals = readFinals(heats);
  heats.close();
  return runStep(c, QString(), kFinalPlacesFields,
                 [&](QVector<EntryRow> rows) { return finalPlacesStep(std::move(rows), finals, m); });
}

bool runRecords(const StepContext& c, VozerModule& m, db::Recordset& events) {
  BusyPointer busy(c.window);
  db::Recordset table;
  if (!openTable(table, m.connString, QStringLiteral("历史记录"), c.prompter)) return false;
  const Records records = readRecords(table);
  table.close();
  const Dialogue d = dialogueOf(c.prompter);
  // The capacities as the events window holds them now, confirmed or not:
  // a capacity just corrected there counts for the record direction.
  // A capacity that is no number would turn a track event's record the
  // wrong way round: the step stops there, naming the event.
  auto refill = [&]() -> QString {
    if (events.recordCount() == 0) {
      m.HeatSizeList = QVector<int>(qMax(0, m.eventCount) + 1, 0);
      return kNoEvents;
    }
    return rebuildHeatSizeList(events, m, kStepUnchangedFixFirst);
  };
  return runStep(c, kByEventAndGroup, kRecordsFields, [&](QVector<EntryRow> rows) {
    return recordsStep(std::move(rows), records, refill, m, d);
  });
}

bool runTotals(const StepContext& c) {
  return runStep(c, QString(), kTotalsFields,
                 [](QVector<EntryRow> rows) { return totalsStep(std::move(rows)); });
}

}  // namespace chair::results
