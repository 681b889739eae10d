/*
 * Writes and reads heat rows lane by lane: insertHeat unpacks a compact lane text into the columns
 * of one row, and lanesOf joins the lane columns of a stored row into similar texts.
 */
#include "heats_fixture.h"

void HeatsTest::insertHeat(const QString& table, const QVariant& number, const QString& event,
                           const QString& group, const QString& lanes, const QString& round) {
  QStringList cols{"小组序号", "项目码", "组码", "属性"};
  QVariantList values{number, event, group, round};
  const QStringList parts = lanes.split('|');
  for (int lane = 1; lane <= 8; ++lane) {
    // Fewer than eight parts leave the remaining lanes empty; parts beyond the eighth are ignored.
    const QStringList f = lane <= parts.size() && !parts[lane - 1].isEmpty() ? parts[lane - 1].split('/')
                                                                             : QStringList();
    cols << QStringLiteral("姓名%1").arg(lane) << QStringLiteral("单位%1").arg(lane)
         << QStringLiteral("编码%1").arg(lane);
    values << (f.isEmpty() ? QVariant() : QVariant(f[0])) << QVariant(f.value(1, QStringLiteral("")))
           << QVariant(f.value(2, QStringLiteral("")));
  }
  insert(table, cols, values);
}

QStringList HeatsTest::lanesOf(const QString& table, int row) {
  QStringList out;
  for (int lane = 1; lane <= 8; ++lane) {
    // A Null name reads as "<null>", so an empty lane comes out as "<null>//".
    out << column(table, QStringLiteral("姓名%1").arg(lane)).value(row) + "/" +
               column(table, QStringLiteral("单位%1").arg(lane)).value(row) + "/" +
               column(table, QStringLiteral("编码%1").arg(lane)).value(row);
  }
  return out;
}
