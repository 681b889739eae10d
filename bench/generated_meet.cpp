/*
 * Builds the benchmarks' sports meet databases from arithmetic on row, event, group and unit
 * indices, so the same entry count gives the same entries each time. Small functions turn an index
 * into a code, a name or a capacity, and both the table rows and the catalogue use them, which
 * keeps the codes in agreement. makeMeet stops at units and entries. fillWholeMeet goes on, in a
 * fixed order, to events, groups, split sub-entries, heats, finals, records and results, and
 * copyWholeMeet hands out that larger meet through a cache.
 */
#include "bench/generated_meet.h"

#include <cstdlib>
#include <QDir>
#include <QHash>
#include <QPair>
#include <QSqlQuery>

#include <iterator>
#include <random>

#include "bench/bench_support.h"
#include "chair/entries/entry_rows.h"
#include "chair/entries/working_copy.h"
#include "chair/heats/heat_composition.h"
#include "chair/heats/heat_table.h"
#include "chair/heats/lane_draw.h"
#include "chair/meet/codes.h"
#include "platform/db/recordset.h"
#include "platform/db/database.h"

namespace bench {

// A failure ends the process through qFatal, so callers use the returned path without checking it.
QString deliveredFile(const QString& folder, data::DeliveredDb which) {
  QString error;
  if (!data::ensureDeliveredDatabase(folder, which, &error)) qFatal("%s", qPrintable(error));
  return QDir(folder).filePath(data::deliveredFileName(which));
}

}  // namespace bench

namespace bench::meet {

// The last two indices are tested first because they are the combined events. Low indices take
// their names from kSubEvents, and the rest are numbered one above their index, so index 20 would
// be 项目21.
QString eventCode(int i) {
  if (i == kEvents - 2) return QStringLiteral("男子五项");
  if (i == kEvents - 1) return QStringLiteral("女子五项");
  if (i < int(std::size(kSubEvents))) return QString::fromUtf8(kSubEvents[i]);
  return QStringLiteral("项目%1").arg(i + 1, 2, 10, QChar('0'));
}

// The zero cases are tested first and win over the 16 rule: index 34 fits both i % 5 == 4 and i %
// 7 == 6 and gives 0. An ordinary index 6 gives 16 and index 5 gives 8.
int capacityOf(int i) {
  if (i >= kEvents - 2 || (i >= 1 && i <= 3) || i % 5 == 4) return 0;
  return i % 7 == 6 || i == 4 ? 16 : 8;
}

QString groupCode(int i) {
  return (i % 2 ? QStringLiteral("女子") : QStringLiteral("男子")) + QStringLiteral("%1组").arg(i / 2 + 1);
}

QString athleteName(int athlete) { return QStringLiteral("选手%1").arg(athlete, 5, 10, QChar('0')); }
// Rows come in pairs, one athlete to two entries. Rows 4 and 5 are both athlete 2, in the same
// group because the group follows the athlete, with events 6 and 17 taken modulo kEvents.
int athleteOf(int row) { return row / 2; }
int groupOf(int row) { return athleteOf(row) % kGroups; }
int eventOf(int row) { return (athleteOf(row) * 3 + (row % 2) * 11) % kEvents; }

const chair::VozerModule& catalogue() {
  static chair::VozerModule m = [] {
    chair::VozerModule m;
    m.eventCount = kEvents;
    // Slot 0 of each list is a blank filler, so the codes count from 1: eventCode(0) sits at
    // eventCodes[1].
    m.eventCodes = QStringList{QString()};
    for (int i = 0; i < kEvents; ++i) m.eventCodes << eventCode(i);
    m.groupCount = kGroups;
    m.groupCodes = QStringList{QString()};
    for (int i = 0; i < kGroups; ++i) m.groupCodes << groupCode(i);
    m.unitCount = kUnits;
    m.unitNames = QStringList{QString()};
    for (int i = 0; i < kUnits; ++i) m.unitNames << bench::unitName(i);
    m.allRoundCount = 2;
    m.AllRoundDef = {chair::AllRoundEntry()};
    for (int k = 0; k < 2; ++k) {
      chair::AllRoundEntry e;
      e.name = eventCode(kEvents - 2 + k);
      e.subCount = 5;
      e.subCodes = QStringList{QString()};
      for (const char* sub : kSubEvents) e.subCodes << chair::subCodeSlot(QString::fromUtf8(sub));
      m.AllRoundDef << e;
    }
    return m;
  }();
  return m;
}

void fillMeet(const QString& path) {
  db::Database d;
  d.open(path);
  d.transaction();
  QSqlQuery units(d.connection());
  units.prepare("insert into 单位 (单位名称, 代号) values (?, ?)");
  for (int u = 0; u < kUnits; ++u) {
    units.bindValue(0, bench::unitName(u));
    units.bindValue(1, QStringLiteral("%1").arg(u % 100, 2, 10, QChar('0')));
    units.exec();
  }
  // The units are committed before insertEntries starts on the same database.
  d.commit();
  bench::insertEntries(d, bench::entries(), [](int i) {
    const int athlete = athleteOf(i);
    const int group = groupOf(i);
    // The ID and unit depend on the athlete alone, so both rows of a pair agree: rows 4 and 5 each
    // carry 新3 and 选手00002.
    return bench::Entry{QStringLiteral("新%1").arg(athlete + 1), athleteName(athlete), bench::sexOfGroup(group),
                        bench::unitName((athlete * 7) % kUnits), groupCode(group), eventCode(eventOf(i))};
  });
}

QString makeMeet(const QString& folder) {
  const QString path = deliveredFile(folder, data::DeliveredDb::Chair);
  fillMeet(path);
  return path;
}

namespace {

// The first-round heats as the heat rules window composes them, drawn and
// kept apart by unit.
void addFirstRoundHeats(const QString& path) {
  QString error;
  db::Recordset entries;
  if (!entries.open(path, QStringLiteral("运动员"), db::LockMode::ReadOnly)) std::abort();
  entries.setSort(QStringLiteral("项目码,组码"));
  QVector<chair::heats::EntryRow> rows;
  for (const chair::entries::EntryRow& e : chair::entries::readEntries(entries))
    rows.append({e.event, e.group, e.name, e.unit, e.id});
  // The callback searches the generated events for the code; one that is not among them yields
  // nullopt, which is distinct from a capacity of 0.
  chair::heats::CompositionResult made = chair::heats::composeFirstRound(rows, [](const QString& code) -> std::optional<int> {
    for (int i = 0; i < kEvents; ++i)
      if (eventCode(i) == code) return capacityOf(i);
    return std::nullopt;
  });
  // The fixed seed makes the draw repeatable from run to run.
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> dist(0.0, 1.0);
  chair::heats::drawLanes(made.heats, [&] { return dist(gen); });
  chair::heats::separateUnits(made.heats);
  if (chair::heats::appendToEmptyTable(path, QStringLiteral("预备进程"), made.heats, &error) !=
      chair::heats::AppendOutcome::Written)
    qFatal("heats not written: %s", qPrintable(error));
}

// The finals: the first eight athletes entered in each event and group, in
// entry order; sub-event finals hold points in the place columns. A record
// per event and group.
void addFinalsAndRecords(db::Database& d) {
  // Lanes are worked out from the row functions, not read from 运动员, so entries added by the split
  // do not change them.
  QHash<QPair<int, int>, QStringList> lanes;
  for (int i = 0; i < bench::entries(); ++i) {
    QStringList& names = lanes[qMakePair(eventOf(i), groupOf(i))];
    if (names.size() < 8) names << athleteName(athleteOf(i));
  }
  // Four leading columns and three sets of eight make 28; addFinal must append its values in this
  // same order, since they are bound by position.
  QStringList cols{"小组序号", "项目码", "组码", "属性"};
  for (const char* stem : {"姓名", "成绩", "名次"})
    for (int j = 1; j <= 8; ++j) cols << QString::fromUtf8(stem) + QString::number(j);
  QStringList marks;
  for (int k = 0; k < cols.size(); ++k) marks << "?";
  d.transaction();
  QSqlQuery q(d.connection());
  q.prepare("insert into 比赛进程 (" + cols.join(',') + ") values (" + marks.join(',') + ")");
  auto addFinal = [&q](const QString& event, const QString& group, const QStringList& names, bool points) {
    QVariantList v{"1", event, group, "决赛"};
    for (int j = 0; j < 8; ++j) v << (j < names.size() ? QVariant(names[j]) : QVariant());
    for (int j = 0; j < 8; ++j) v << QString::number(10.5 + j * 0.25);
    // Points fall from 800 in lane 1 to 660 in lane 8; otherwise the column holds places 1 to 8.
    for (int j = 0; j < 8; ++j) v << QString::number(points ? 800 - j * 20 : j + 1);
    for (int k = 0; k < v.size(); ++k) q.bindValue(k, v[k]);
    q.exec();
  };
  for (int e = 0; e < kEvents; ++e) {
    for (int g = 0; g < kGroups; ++g) {
      const QStringList names = lanes.value(qMakePair(e, g));
      if (e < kEvents - 2) {
        addFinal(eventCode(e), groupCode(g), names, false);
      } else {
        // A combined event gets no final under its plain code, but one per sub-event, with the two
        // codes joined by '%' and the combined event's entrants in the lanes.
        for (const char* sub : kSubEvents) addFinal(eventCode(e) + '%' + QString::fromUtf8(sub), groupCode(g), names, true);
      }
    }
  }
  QSqlQuery r(d.connection());
  r.prepare("insert into 历史记录 (性别, 项目码, 组码, 记录) values (?, ?, ?, ?)");
  for (int e = 0; e < kEvents; ++e) {
    for (int g = 0; g < kGroups; ++g) {
      r.bindValue(0, bench::sexOfGroup(g));
      r.bindValue(1, eventCode(e));
      r.bindValue(2, groupCode(g));
      // This lies between the 10.5 of lane 1 and the 10.75 of lane 2 in the generated finals.
      r.bindValue(3, "10.6");
      r.exec();
    }
  }
  d.commit();
}

}  // namespace

void fillWholeMeet(const QString& path) {
  fillMeet(path);
  {
    db::Database d;
    d.open(path);
    d.transaction();
    QSqlQuery x(d.connection());
    x.prepare("insert into 项目 (项目码, 小组容量) values (?, ?)");
    for (int e = 0; e < kEvents; ++e) {
      x.bindValue(0, eventCode(e));
      x.bindValue(1, capacityOf(e));
      x.exec();
    }
    QSqlQuery g(d.connection());
    g.prepare("insert into 分组 (组码) values (?)");
    for (int i = 0; i < kGroups; ++i) {
      g.bindValue(0, groupCode(i));
      g.exec();
    }
    d.commit();
  }
  {
    db::Recordset rs;
    if (!rs.open(path, QStringLiteral("运动员"), db::LockMode::Batch)) std::abort();
    // The split needs the entries fillMeet wrote, and its new rows reach the file only with
    // updateBatch. It runs before the heats are composed, so those are read from the split table.
    chair::entries::splitEntries(rs, catalogue());
    if (!rs.updateBatch()) qFatal("sub-entries not written: %s", qPrintable(rs.lastError()));
  }
  addFirstRoundHeats(path);
  db::Database d;
  d.open(path);
  addFinalsAndRecords(d);
  // Runs after the split so that the added rows get results too. Row 97, for example, gets mark
  // 14.7, place 2, score 6, 破12, 银牌 and total 7.
  d.exec(QStringLiteral("update 运动员 set 最后成绩 = 10 + (rowid % 50) / 10.0, 名次 = cast(rowid % 8 + 1 as text), "
                        "得分 = cast(rowid % 13 as text), "
                        "记录 = case when rowid % 97 = 0 then '破12' else null end, "
                        "奖牌 = case rowid % 8 when 0 then '金牌' when 1 then '银牌' when 2 then '铜牌' else null end, "
                        "总分 = rowid % 9"));
}

void copyWholeMeet(const QString& path) {
  // The key varies only with the entry count; a change to the filling rules leaves it the same.
  bench::copyCachedDatabase(QStringLiteral("whole-meet-1-%1").arg(bench::entries()), path,
                            [](const QString& folder) {
                              const QString made = deliveredFile(folder, data::DeliveredDb::Chair);
                              fillWholeMeet(made);
                              return made;
                            });
}

}  // namespace bench::meet
