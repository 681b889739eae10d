#pragma once
// A meet database of its own for each test with a small catalogue (events
// 100米 and 跳远, groups 男甲, 女甲 and 混合) and no workbooks left from
// earlier tests.
#include <QString>

#include <ostream>

#include "chair_fixture.h"

// Readable failures for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class ResultsTest : public ChairTest {
 protected:
  ResultsTest() : ChairTest("results", Databases::Chair) {}
  void SetUp() override;

  // Appends an entry row with its 得分.
  void entry(const QVariant& id, const QVariant& name, const QVariant& unit, const QVariant& group,
             const QVariant& event, const QVariant& points = QVariant());
  // Makes every write to `table` fail (insert, update and delete).
  void refuseWrites(const QString& table);
  QStringList texts() { return prompts().texts(); }
};
