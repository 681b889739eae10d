#pragma once
// A meet database of its own for each test (units 一中 01 and 二中 02, a small
// catalogue) and no workbooks left from earlier tests.
#include "chair_fixture.h"

namespace chair {
class FrmApply;
}

class EntriesTest : public ChairTest {
 protected:
  EntriesTest() : ChairTest("entries", Databases::ChairAndScoring) {}
  void SetUp() override;

  // Appends an entry row (ID, 姓名, 性别, 单位, 组码, 项目码) to the database.
  void entry(const QVariant& id, const QVariant& name, const QVariant& sex, const QVariant& unit,
             const QVariant& group, const QVariant& event);
  // One column of the stored table in row order, Null as "<null>".
  QStringList stored(const QString& col, const QString& table = QStringLiteral("运动员")) {
    return column(table, col);
  }
  // One column of the entries window's working copy in its current order.
  QStringList working(const QString& col);
  // Loads the entries window (and the units window it reads) hidden.
  chair::FrmApply& apply();

  QStringList texts() { return prompts().texts(); }
};
