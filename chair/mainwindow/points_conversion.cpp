/*
 * Turns the results of a combined event's heat into points from a scoring table.
 * convertCombinedPoints() drives the rest: it asks for a table number, reads that table through
 * readScoringTable() and puts what pointsFor() finds into the panel's place boxes, lane by lane.
 * pointsFor() relies on the stored row order, best performance first, so the read must keep it.
 */
#include "chair/mainwindow/points_conversion.h"

#include <cmath>

#include "data/combined_points.h"
#include "platform/db/database.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"

namespace chair {

QString scoringTablePrompt() {
  QString text = QStringLiteral(
      "   此为全能项目，须查评分表将其成绩转换为全能分数（全能分数将写到名次栏内），请从下列评分表中选择对应于该项目的表，"
      "并将其表号输入到最后一栏：");
  text += QLatin1Char('\n');
  for (const data::CombinedPointsTable& t : data::combinedPointsTables())
    text += basic::Str(t.number) + QLatin1Char(' ') + t.name + QLatin1Char('\n');
  return text;
}

std::optional<int> scoringTableNumber(const QString& answer) {
  const double v = basic::Val(answer);
  // The range is tested before rounding, so 0.6 and 24.4 are refused although they would round to
  // 1 and 24. Inside it, 2.5 gives 2 and 3.5 gives 4.
  if (!(v >= 1 && v <= 24)) return std::nullopt;
  return int(*basic::CInt(v));
}

std::optional<QString> pointsFor(const QList<ScoringRow>& rows, bool metres, const QString& r) {
  if (rows.isEmpty()) return std::nullopt;
  const double v = basic::Val(r);
  const double first = basic::Val(rows.first().performance);
  const double last = basic::Val(rows.last().performance);
  const bool inRange = metres ? (last <= v && v <= first) : (first <= v && v <= last);
  if (!inRange) return std::nullopt;
  double previous = 0;
  for (int i = 0; i < rows.size(); ++i) {
    const ScoringRow& row = rows[i];
    // Takes a row spelled exactly as r. A result spelled otherwise, 10.5 against a stored 10.50,
    // is settled by distance one row later: between 10.50 and 10.60 the first is 0 away and wins.
    if (basic::Trim(row.performance) == r) return basic::Trim(row.points);
    const double here = basic::Val(row.performance);
    if (i > 0 && (metres ? here < v : here > v)) {
      // This row and the one before enclose r; the nearer gives its points,
      // the better one at equal distance.
      const bool nearerHere = std::abs(here - v) < std::abs(previous - v);
      return basic::Trim(nearerHere ? row.points : rows[i - 1].points);
    }
    previous = here;
  }
  // Reached when r equals the last row in value but not in spelling, as the range test has ruled
  // out anything beyond it.
  return basic::Trim(rows.last().points);
}

QString notInTableMessage(int lane, const QString& result) {
  return QStringLiteral("第") + basic::Str(lane + 1) + QStringLiteral("道成绩") + result +
         QStringLiteral(" 在评分表内没有查到!");
}

bool readScoringTable(const QString& qnConnString, int number, QList<ScoringRow>* rows, QString* error) {
  const data::CombinedPointsTable& t = data::combinedPointsTables().at(number - 1);
  db::Database d;
  if (!d.open(qnConnString)) {
    *error = d.lastError();
    return false;
  }
  bool ok = false;
  // Column and table names cannot be bound as values, so they are quoted into the text. Ordering
  // by rowid keeps the order pointsFor() needs.
  const QList<QVariantList> stored =
      d.select(QStringLiteral("select %1, %2 from %3 order by rowid")
                   .arg(db::Database::quoteName(t.column), db::Database::quoteName(QStringLiteral("评分")),
                        db::Database::quoteName(t.name)),
               {}, &ok);
  if (!ok) {
    *error = d.lastError();
    return false;
  }
  rows->clear();
  rows->reserve(stored.size());
  for (const QVariantList& r : stored) rows->append({r.value(0).toString(), r.value(1).toString()});
  return true;
}

bool convertCombinedPoints(LanePanel& panel, const QString& qnConnString) {
  ui::Prompter& p = ui::prompter();
  const QString answer = p.input(scoringTablePrompt(), QString(), QStringLiteral("查表")).value_or(QString());
  const std::optional<int> number = scoringTableNumber(answer);
  if (!number) {
    // Cleared before the question, so the old places are gone even after a No.
    for (QString& place : panel.place) place.clear();
    return p.question(QStringLiteral(
               "选择了不正确的表号,如果继续，则仍将比赛数据添加到统计表但不转换全能分。继续吗？")) == ui::Answer::Yes;
  }
  QList<ScoringRow> rows;
  QString error;
  if (!readScoringTable(qnConnString, *number, &rows, &error)) {
    p.message(QStringLiteral("评分表无法读取，不能转换全能分数，本次添加已取消！") + QLatin1Char('\n') + error,
              ui::MessageKind::Warning);
    return false;
  }
  if (rows.isEmpty()) return p.question(QStringLiteral("评分表为空！继续吗？")) == ui::Answer::Yes;
  const bool metres =
      data::combinedPointsTables().at(*number - 1).column == QStringLiteral("米数");
  for (int k = 0; k < 8; ++k) {
    const QString r = basic::Trim(panel.result[k]);
    // A lane without a result keeps its place box as it is; one outside the table has its box
    // cleared and is reported, and the other lanes still go on.
    if (r.isEmpty()) continue;
    const std::optional<QString> points = pointsFor(rows, metres, r);
    if (!points) {
      panel.place[k].clear();
      p.message(notInTableMessage(k, r));
      continue;
    }
    panel.place[k] = *points;
  }
  return true;
}

}  // namespace chair
