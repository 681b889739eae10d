/*
 * Turns stored points strings into the score table and writes the rows those strings live in.
 * confirmScoring walks the events and groups of a VozerModule from 1, asks a PointsLookup for the
 * text of each pair and parses it with readPointsString. It changes neither the module nor the
 * database, so its caller has to take over the returned table. The two writers pass their
 * statements to writeInTransaction, so that they take effect together.
 */
#include "chair/results/score_rules.h"

#include "chair/meet/catalogue.h"
#include "chair/results/table_writes.h"
#include "common/plain_number.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/text/basic.h"

namespace chair::results {

namespace {
const QString kColEvent = QStringLiteral("项目码");
const QString kColGroup = QStringLiteral("组码");
// ScoreTableEntry has slots 0 to 15, so a higher place would write past the array.
constexpr int kMaxScoredPlace = 15;
}  // namespace

QStringList pointsPresets() {
  return {QStringLiteral("9/7/6/5/4/3/2/1/"),       QStringLiteral("7/5/4/3/2/1/"),
          QStringLiteral("18/14/12/10/8/6/4/2/"),   QStringLiteral("14/10/8/6/4/2/"),
          QStringLiteral("36/28/24/20/16/12/8/4/"), QStringLiteral("28/20/16/12/8/4/"),
          QStringLiteral("11/9/8/7/6/5/4/3/2/1/"),  QStringLiteral("10/8/7/6/5/4/3/2/1/"),
          QStringLiteral("8/6/5/4/3/2/1/"),         QStringLiteral("6/4/3/2/1/"),
          QStringLiteral("5/3/2/1/")};
}

PointsReading readPointsString(const QString& text) {
  PointsReading r;
  const int places = int(text.count(QLatin1Char('/')));
  // The count is not cut to 15: a string with 20 slashes gives placeCount 20 while the points stop
  // at place 15, so code that reads the points must bound its index itself.
  r.entry.placeCount = qint16(qMin(places, 32767));
  // Whatever follows the last "/" is not a value.
  const QStringList values = text.split(QLatin1Char('/'));
  // "9/7/" has two slashes and splits into "9", "7" and "", so values 0 and 1 are read. "9/7"
  // counts one place and drops the 7, and text without a slash reads as no places and no fault.
  for (int k = 1; k <= places; ++k) {
    const QString& value = values[k - 1];
    // "3x" read as 3 would score a place by a typing slip: a value is a
    // plain number or the string is wrong.
    const std::optional<double> points = common::readPlainNumber(value);
    if (!points) {
      r.faulty = true;
      return r;
    }
    // Tested after the reading, so a bad value beyond place 15 still makes the string faulty.
    if (k > kMaxScoredPlace) continue;
    r.entry.points[k] = basic::CInt(*points).value_or(0);
  }
  return r;
}

bool isFillablePointsText(const QString& text) {
  return !text.isEmpty() && !text.startsWith(QLatin1Char('/')) && text.endsWith(QLatin1Char('/'));
}

PointsLookup snapshotLookup(db::Recordset& snapshot) {
  // The function keeps a reference, so the snapshot must outlive it, and a call refilters that
  // snapshot and moves its current row.
  return [&snapshot](const QString& event, const QString& group) -> std::optional<QVariant> {
    if (!setFilter2(snapshot, kColEvent, event, kColGroup, group) || snapshot.recordCount() == 0)
      return std::nullopt;
    snapshot.moveFirst();
    return snapshot.value(kPointsColumn);
  };
}

ScoringConfirmation confirmScoring(const VozerModule& m, const PointsLookup& lookup) {
  ScoringConfirmation c;
  const int events = qMax(0, m.eventCount), groups = qMax(0, m.groupCount);
  c.table = QVector<QVector<ScoreTableEntry>>(events + 1, QVector<ScoreTableEntry>(groups + 1));
  QString withoutPoints;
  for (int i = 1; i <= events; ++i) {
    const QString ev = m.eventCodes.value(i);
    for (int j = 1; j <= groups; ++j) {
      const QString gr = m.groupCodes.value(j);
      const std::optional<QVariant> stored = lookup(ev, gr);
      // No row, a Null and an empty text all leave the entry at zero places; such pairs are listed
      // in the message and do not prevent completion.
      if (!stored || stored->isNull() || stored->toString().isEmpty()) {
        withoutPoints += ev + gr + QLatin1Char(',');
        continue;
      }
      const PointsReading reading = readPointsString(stored->toString());
      c.table[i][j] = reading.entry;
      // Stops at the first fault with `complete` still false; the table is then filled only up to
      // this pair.
      if (reading.faulty) {
        c.message = ev + QLatin1Char(' ') + gr + QStringLiteral("组的计分设置有误,请修改!");
        return c;
      }
    }
  }
  c.complete = true;
  c.message = withoutPoints.isEmpty()
                  ? kScoringAllDone
                  : QStringLiteral("除下列项目组没有计分外,计分设置完成! 没有计分的是: ") + withoutPoints;
  return c;
}

QVector<QPair<QString, QString>> catalogueRowCodes(const VozerModule& m) {
  QVector<QPair<QString, QString>> out;
  if (m.eventCount <= 0 || m.groupCount <= 0) return out;
  out.reserve(m.eventCount * m.groupCount);
  for (int i = 1; i <= m.eventCount; ++i)
    for (int j = 1; j <= m.groupCount; ++j) out.append({m.eventCodes.value(i), m.groupCodes.value(j)});
  return out;
}

bool matchesSelection(const QVariant& event, const QVariant& group, const QString& eventChoice,
                      const QString& groupChoice) {
  // A Null reads as an empty string, so without the isNull test it would match an empty choice.
  const bool groupOk = groupChoice == kAllGroups || (!group.isNull() && group.toString() == groupChoice);
  const bool eventOk = eventChoice == kAllEvents || (!event.isNull() && event.toString() == eventChoice);
  return groupOk && eventOk;
}

bool writePointsStrings(const QString& connString, const QList<qint64>& rowKeys, const QVariant& value,
                        QString* error) {
  const QString sql = QStringLiteral("update %1 set %2 = ? where %3 = ?")
                          .arg(db::Database::quoteName(kScoringTable), db::Database::quoteName(kColPoints),
                               db::Database::quoteName(QStringLiteral("行号")));
  return writeInTransaction(
      connString,
      [&](db::Database& d) {
        for (qint64 key : rowKeys)
          if (!d.exec(sql, {value, key})) return false;
        return true;
      },
      error);
}

bool fillScoringRows(const QString& connString, const VozerModule& m, bool deleteFirst, QString* error) {
  const QString table = db::Database::quoteName(kScoringTable);
  const QString sql = QStringLiteral("insert into %1 (%2, %3) values (?, ?)")
                          .arg(table, db::Database::quoteName(kColEvent), db::Database::quoteName(kColGroup));
  const auto rows = catalogueRowCodes(m);
  return writeInTransaction(
      connString,
      [&](db::Database& d) {
        // Runs in the same transaction as the inserts, so a failed insert brings the deleted rows
        // back.
        if (deleteFirst && !d.exec(QStringLiteral("delete from ") + table)) return false;
        for (const auto& [event, group] : rows)
          if (!d.exec(sql, {event, group})) return false;
        return true;
      },
      error);
}

}  // namespace chair::results
