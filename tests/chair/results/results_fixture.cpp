/*
 * Gives the results tests a small catalogue in the global module, plus helpers that add entries
 * and make a table unwritable. Both helpers go through the test's own database, so SetUp has to
 * succeed before either is used.
 */
#include "results_fixture.h"

#include "chair/vozer_module.h"
#include "platform/db/database.h"

void ResultsTest::SetUp() {
  ASSERT_NO_FATAL_FAILURE(ChairTest::SetUp());
  chair::VozerModule& m = chair::vz();
  m.eventCount = 2;
  m.eventCodes = QStringList{QString(), "100米", "跳远"};
  m.groupCount = 3;
  m.groupCodes = QStringList{QString(), "男甲", "女甲", "混合"};
  m.unitCount = 2;
  m.unitNames = QStringList{QString(), "一中", "二中"};
  exportsDir().removeRecursively();
}

void ResultsTest::entry(const QVariant& id, const QVariant& name, const QVariant& unit, const QVariant& group,
                        const QVariant& event, const QVariant& points) {
  insert("运动员", {"ID", "姓名", "性别", "单位", "组码", "项目码", "得分"},
         {id, name, "男", unit, group, event, points});
}

// A before trigger per operation aborts the statement, so no row changes. The trigger names leave
// out the table, so one database can take this for a single table.
void ResultsTest::refuseWrites(const QString& table) {
  for (const char* op : {"insert", "update", "delete"}) {
    QString error;
    ASSERT_TRUE(db::Database::execute(
        chair::vz().connString,
        QStringLiteral("create trigger refuse_%1 before %1 on %2 begin select raise(abort, 'refused'); end")
            .arg(QString::fromLatin1(op), db::Database::quoteName(table)),
        {}, &error))
        << error.toStdString();
  }
}
