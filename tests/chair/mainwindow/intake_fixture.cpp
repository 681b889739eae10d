/*
 * Seeds the meet database directly and then drives the main window over it. The tests add their
 * rows first and call loadChair() afterwards, which also empties the prompt list so that later
 * checks see only the prompts a test causes. heatRows() opens its own read-only recordset, so it
 * reports what the table stores and not what the grid holds.
 */
#include "intake_fixture.h"

#include "chair/forms.h"
#include "chair/vozer_module.h"
#include "platform/db/recordset_model.h"

using namespace chair;

void IntakeTest::addCatalogue() {
  for (const char* e : {"100米", "跳远"}) insert("项目", {"项目码"}, {QString::fromUtf8(e)});
  for (const char* g : {"甲组", "乙组"}) insert("分组", {"组码"}, {QString::fromUtf8(g)});
}

void IntakeTest::addEntry(const QString& id, const QString& name, const QString& unit, const QString& group,
                          const QString& event) {
  insert("运动员", {"ID", "姓名", "单位", "组码", "项目码"}, {id, name, unit, group, event});
}

void IntakeTest::addHeatRow(const QVariantList& values) {
  db::Recordset rs;
  ASSERT_TRUE(rs.open(vz().connString, "比赛进程"));
  ASSERT_TRUE(rs.addNew());
  // Null values are skipped, so a row may set only a few columns; values past the last field are
  // dropped.
  for (int c = 0; c < values.size() && c < rs.fieldCount(); ++c)
    if (!values[c].isNull()) ASSERT_TRUE(rs.setValue(c, values[c]));
  ASSERT_TRUE(rs.update()) << rs.lastError().toStdString();
}

void IntakeTest::addHeat(const QString& heat, const QString& event, const QString& group, const QString& round,
                         const QStringList& lanes) {
  QVariantList v(44);
  v[0] = heat;
  v[1] = event;
  v[2] = group;
  v[3] = round;
  for (int k = 0; k < lanes.size() && k < 8; ++k) {
    const QStringList f = lanes[k].split('|');
    const int n = k + 1;
    // Each field has a block of eight columns: names 4-11, results 12-19, units 20-27, bibs 28-35,
    // places 36-43. The third lane has n = 3, so its result goes to column 14.
    v[3 + n] = f.value(0);
    v[11 + n] = f.value(1);
    v[19 + n] = f.value(2);
    v[27 + n] = f.value(3);
    v[35 + n] = f.value(4);
  }
  addHeatRow(v);
}

FrmChair& IntakeTest::loadChair() {
  FrmChair& w = loadForm<FrmChair>();
  EXPECT_TRUE(w.loadSucceeded());
  // The start's notice of a catalogue without events or groups.
  prompts().clear();
  return w;
}

void IntakeTest::select(FrmChair& w, const QList<int>& positions) {
  w.AdcMModel->clearSelection();
  for (int p : positions) {
    w.AdcM.setAbsolutePosition(p);
    w.AdcMModel->addToSelection(w.AdcM.bookmarkAt(p));
  }
}

QList<QStringList> IntakeTest::heatRows() {
  db::Recordset rs;
  EXPECT_TRUE(rs.open(vz().connString, "比赛进程", db::LockMode::ReadOnly));
  QList<QStringList> out;
  for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
    QStringList r;
    for (int c = 0; c < 44; ++c) r << (rs.value(c).isNull() ? QStringLiteral("<null>") : rs.value(c).toString());
    out << r;
  }
  return out;
}
