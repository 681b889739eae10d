#pragma once
// The results steps on the entries' working copy: each sorts it as its step
// walks it, reads it once, runs the step, writes the step's fields into the
// copy, and when the step ran to its end refreshes the grid, writes the copy
// in one batch and only then shows the closing message. A step that stops
// early leaves its fields pending for the next batch write.
#include <QString>
#include <QVector>

#include <functional>

#include "chair/results/results_steps.h"
#include "chair/vozer_module.h"

class QWidget;

namespace db {
class Recordset;
}
namespace ui {
class Prompter;
}

namespace chair::results {

struct StepContext {
  db::Recordset& entries;              // the entries' working copy
  ui::Prompter& prompter;
  QWidget* window = nullptr;           // shows the busy pointer while the step works
  std::function<void()> refreshGrid;   // refreshes and rebinds the results grid
};

// Each returns true when the step ran to its end and its batch write
// succeeded.
bool runCombinedResults(const StepContext& c, const VozerModule& m);
bool runCombinedRanking(const StepContext& c, const VozerModule& m);
// `beforeReading` runs once the scoring rules are known to be confirmed,
// before the finals are read (the main window's statistics table requeried,
// the results window brought to the front).
bool runFinalPlaces(const StepContext& c, const VozerModule& m,
                    const std::function<void()>& beforeReading = {});
// `events` is the events window's recordset, whose heat capacities the step
// reads into `m`.
bool runRecords(const StepContext& c, VozerModule& m, db::Recordset& events);
bool runTotals(const StepContext& c);

}  // namespace chair::results
