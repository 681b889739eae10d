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

bool runStep(const StepContext& c, const QString& sortText, EntryFields fields, const Step& step) {
  db::Recordset& rs = c.entries;
  const StepOutcome out = applyStep(rs, sortText, fields, step);
  if (!out.completed) {
    if (!out.message.isEmpty()) c.prompter.message(out.message);
    return false;
  }
  if (c.refreshGrid) c.refreshGrid();
  if (!rs.updateBatch()) {
    c.prompter.message(entries::writeFailureMessage(rs), ui::MessageKind::Warning);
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

StepOutcome applyStep(db::Recordset& rs, const QString& sortText, EntryFields fields, const Step& step) {
  rs.update();
  const db::Sort before = rs.sort();
  if (!sortText.isEmpty()) rs.setSort(sortText);
  const QVector<db::Bookmark> marks = entries::bookmarksOf(rs);
  StepOutcome out = step(entries::readEntries(rs, fields));  // the rows move into the step
  if (!sortText.isEmpty() && !out.sorted) rs.setSort(before);
  if (!out.edits.isEmpty()) {
    entries::BulkChange bulk(rs);
    entries::applyEdits(rs, marks, out.edits);
  }
  if (out.stopIndex >= 0 && out.stopIndex < marks.size()) rs.setBookmark(marks[out.stopIndex]);
  return out;
}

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
  auto refill = [&]() {
    if (events.recordCount() == 0) {
      m.HeatSizeList = QVector<int>(qMax(0, m.eventCount) + 1, 0);
      return false;
    }
    rebuildHeatSizeList(events, m);
    return true;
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
