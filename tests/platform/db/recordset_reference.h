#pragma once
// A seeded check of the Recordset against a plain reference model of its
// header: random operations of every kind run on a recordset over a table
// that refuses some writes and that another connection writes too, and
// after each step the recordset's view, bookmarks (no two rows sharing
// one), position and pending changes are compared with the model's, a grid
// moved by the signals alone since the recordset was opened (each signal in
// its turn, as many resets as the steps call for) with the view, the grid
// model every window uses under Qt's tester of item models (every cell
// changed named by a dataChanged() range) and in a table view whose current
// row is the recordset's, and the table, read through a connection of its
// own, with the model's stored rows.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace dbcheck {

struct Divergence {
  quint64 seed = 0;
  int step = 0;        // 0: the table as opened
  QString operation;   // the operation of that step
  QString what;        // what differed
  QString trail;       // the operations before it, one a line
};

// Runs the operations of one seed; the first divergence, if any.
std::optional<Divergence> checkSeed(quint64 seed);

// The seeds a run checks: 1..count, where count is MEET_RECORDSET_CHECK_RUNS
// or else about a minute's worth (fewer in a sanitizer's build); only
// MEET_RECORDSET_CHECK_SEED when that is set. MEET_RECORDSET_CHECK_TRACE
// prints every step. The tests print how many seeds they ran, passing too.
std::vector<quint64> seedsToCheck();

// Seed, step, operation, what differed and the trail, for a failure message.
QString describe(const Divergence& d);

// For its life, takes what Qt's tester of item models reports (warnings of
// its own category; the first five are kept); every other message goes on
// to the handler before it.
class ModelTesterReports {
 public:
  ModelTesterReports();
  ~ModelTesterReports();
  ModelTesterReports(const ModelTesterReports&) = delete;
  ModelTesterReports& operator=(const ModelTesterReports&) = delete;
  QStringList taken() const;
};

}  // namespace dbcheck
