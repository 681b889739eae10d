#include "bench/generated_meet.h"

#include <QDir>
#include <QSqlQuery>

#include "bench/bench_support.h"
#include "chair/meet/codes.h"
#include "platform/db/database.h"

namespace bench {

QString deliveredFile(const QString& folder, data::DeliveredDb which) {
  QString error;
  if (!data::ensureDeliveredDatabase(folder, which, &error)) qFatal("%s", qPrintable(error));
  return QDir(folder).filePath(data::deliveredFileName(which));
}

}  // namespace bench

namespace bench::meet {

QString eventCode(int i) {
  if (i == kEvents - 2) return QStringLiteral("男子五项");
  if (i == kEvents - 1) return QStringLiteral("女子五项");
  return QStringLiteral("项目%1").arg(i + 1, 2, 10, QChar('0'));
}

QString groupCode(int i) {
  return (i % 2 ? QStringLiteral("女子") : QStringLiteral("男子")) + QStringLiteral("%1组").arg(i / 2 + 1);
}

QString athleteName(int athlete) { return QStringLiteral("选手%1").arg(athlete, 5, 10, QChar('0')); }
int athleteOf(int row) { return row / 2; }
int groupOf(int row) { return athleteOf(row) % kGroups; }
int eventOf(int row) { return (athleteOf(row) * 3 + (row % 2) * 11) % kEvents; }

const chair::VozerModule& catalogue() {
  static chair::VozerModule m = [] {
    chair::VozerModule m;
    m.eventCount = kEvents;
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
  d.commit();
  bench::insertEntries(d, bench::entries(), [](int i) {
    const int athlete = athleteOf(i);
    const int group = groupOf(i);
    return bench::Entry{QStringLiteral("新%1").arg(athlete + 1), athleteName(athlete), bench::sexOfGroup(group),
                        bench::unitName((athlete * 7) % kUnits), groupCode(group), eventCode(eventOf(i))};
  });
}

QString makeMeet(const QString& folder) {
  const QString path = deliveredFile(folder, data::DeliveredDb::Chair);
  fillMeet(path);
  return path;
}

}  // namespace bench::meet
