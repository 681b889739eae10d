/*
 * Gives each entries test a known set of units and a small catalogue, and helpers that append
 * entry rows and read the window's working copy. The base setup must run first, because the
 * inserts need its database.
 */
#include "entries_fixture.h"

#include "chair/entries/FrmApply.h"
#include "chair/forms.h"
#include "chair/meet/codes.h"
#include "chair/vozer_module.h"

void EntriesTest::SetUp() {
  // A fatal failure in the base setup returns here, before the inserts.
  ASSERT_NO_FATAL_FAILURE(ChairTest::SetUp());
  insert("单位", {"单位名称", "代号"}, {"一中", "01"});
  // A blank unit name, placed between the two usable units.
  insert("单位", {"单位名称", "代号"}, {"  ", "09"});
  insert("单位", {"单位名称", "代号"}, {"二中", "02"});
  chair::VozerModule& m = chair::vz();
  m.eventCount = 3;
  // Element 0 is a placeholder: codes count from 1, and eventCount leaves it out.
  m.eventCodes = QStringList{QString(), "100米", "跳远", "男子三项"};
  m.groupCount = 2;
  m.groupCodes = QStringList{QString(), "甲组", "乙组"};
  m.allRoundCount = 1;
  chair::AllRoundEntry e;
  e.name = "男子三项";
  e.subCount = 3;
  e.subCodes = QStringList{QString(), chair::subCodeSlot("100米"), chair::subCodeSlot("跳远"),
                           chair::subCodeSlot("铅球")};
  m.AllRoundDef = {chair::AllRoundEntry(), e};
  exportsDir().removeRecursively();
}

void EntriesTest::entry(const QVariant& id, const QVariant& name, const QVariant& sex,
                        const QVariant& unit, const QVariant& group, const QVariant& event) {
  insert("运动员", {"ID", "姓名", "性别", "单位", "组码", "项目码"}, {id, name, sex, unit, group, event});
}

QStringList EntriesTest::working(const QString& col) {
  db::Recordset& rs = apply().Adodc1;
  const int c = rs.fieldIndex(col);
  QStringList out;
  for (int pos = 0; pos < rs.recordCount(); ++pos) {
    const QVariant v = rs.valueAt(pos, c);
    out << (v.isNull() ? QStringLiteral("<null>") : v.toString());
  }
  return out;
}

chair::FrmApply& EntriesTest::apply() { return chair::loadForm<chair::FrmApply>(); }
