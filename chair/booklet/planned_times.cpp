/*
 * Reads and edits the planned times that sit inside a cell's text, in the order count text, 预时
 * time, 决赛 time; the text itself is the only state, and its parts are found by searching for their
 * labels. To set a time, timeRefusal judges the selection and the typed parts, and one of the two
 * setters then builds the new text. For saving, plannedTimeRows turns the grid into rows that
 * storePlannedTimes writes to the database. On reopening, readPlannedTimes fetches them and
 * restorePlannedTimes appends them to cells that must hold only their count text by then.
 */
#include "chair/booklet/planned_times.h"

#include <QHash>

#include "platform/db/database.h"
#include "platform/text/basic.h"

namespace chair::booklet {

QString timeText(const QString& label, const TimeParts& p) {
  return label + basic::Trim(p.month) + QLatin1Char('-') + basic::Trim(p.day) + QLatin1Char('-') +
         basic::Trim(p.hour) + QLatin1Char(':') + basic::Trim(p.minute);
}

// The selection is judged before the cell's text and the text before the digits, so the first
// obstacle decides the message. Row 0 and column 0 are headings and count as outside the table.
// The digit test is one of length: "5" is refused, "05" is taken.
QString timeRefusal(const CellSelection& sel, const QString& cellText, const TimeParts& p) {
  if (sel.row < 1 || sel.col < 1) return kNotInTable;
  if (sel.rowSel != sel.row || sel.colSel != sel.col) return kOneCellOnly;
  if (basic::Trim(cellText).isEmpty()) return kNoEntriesCell;
  for (const QString* part : {&p.month, &p.day, &p.hour, &p.minute})
    if (basic::Trim(*part).size() != 2) return kBadTimeDigits;
  return QString();
}

// From "20人预时05-01-08:30决赛05-02-15:00" the head is "20人" and the tail "决赛05-02-15:00", and the new
// time goes between them. With no final time the tail is empty, so whatever followed the old
// first-round time is dropped, an order mark included.
QString withFirstRoundTime(const QString& t, const TimeParts& p) {
  const int first = t.indexOf(kFirstRoundLabel);
  const int final = t.indexOf(kFinalLabel);
  const QString head = first >= 0 ? t.left(first) : final >= 0 ? t.left(final) : t;
  const QString tail = final >= 0 ? t.mid(final) : QString();
  return head + timeText(kFirstRoundLabel, p) + tail;
}

QString withFinalTime(const QString& t, const TimeParts& p) {
  const int final = t.indexOf(kFinalLabel);
  return (final >= 0 ? t.left(final) : t) + timeText(kFinalLabel, p);
}

// The cut falls one past the index so that "人" itself stays: "12 人预时05-01-08:30" becomes "12 人".
// Both kinds of count text end in "人", which makes it the border between count and times.
QString withoutTimes(const QString& t) {
  const int person = t.indexOf(QStringLiteral("人"));
  return person >= 0 ? t.left(person + 1) : t;
}

void clearTimes(GridTexts& grid, const CellSelection& sel) {
  const int r1 = qMin(sel.row, sel.rowSel), r2 = qMax(sel.row, sel.rowSel);
  const int c1 = qMin(sel.col, sel.colSel), c2 = qMax(sel.col, sel.colSel);
  // The column limit is taken from each row, since rows may differ in length; a selection reaching
  // past the grid is clipped to it.
  for (int r = qMax(0, r1); r <= r2 && r < grid.size(); ++r)
    for (int c = qMax(0, c1); c <= c2 && c < grid[r].size(); ++c) grid[r][c] = withoutTimes(grid[r][c]);
}

// Taking the text from "预时" to the end brings a following final time along, so one stored field
// carries both.
QString storedTime(const QString& text) {
  const int first = text.indexOf(kFirstRoundLabel);
  if (first >= 0) return text.mid(first);
  const int final = text.indexOf(kFinalLabel);
  if (final >= 0) return text.mid(final);
  return QStringLiteral(" ");
}

QVector<PlannedTimeRow> plannedTimeRows(GridTexts& grid) {
  QVector<PlannedTimeRow> out;
  if (grid.isEmpty()) return out;
  const int cols = int(grid[0].size());
  out.reserve(qMax<qsizetype>(0, (grid.size() - 1) * (cols - 1)));
  for (int i = 1; i < grid.size(); ++i) {
    grid[i].resize(cols);
    const QString event = basic::Trim(grid[i][0]);
    for (int j = 1; j < cols; ++j) {
      QString& text = grid[i][j];
      const QString trimmed = basic::Trim(text);
      // The mark has to go before storedTime runs: that keeps everything to the cell's end, so a
      // "/" left here would be stored and come back with the time.
      if (trimmed.endsWith(kOrderMark)) text = trimmed.chopped(1);
      out.append({event, basic::Trim(grid[0][j]), storedTime(text)});
    }
  }
  return out;
}

void restorePlannedTimes(GridTexts& grid, const QVector<PlannedTimeRow>& stored) {
  if (grid.isEmpty()) return;
  QHash<QPair<QString, QString>, QString> first;
  for (const PlannedTimeRow& r : stored) {
    const QPair<QString, QString> key{basic::Trim(r.event), basic::Trim(r.group)};
    // The test keeps the first row of a repeated pair, because insert alone would replace its
    // value with a later one. These keys are trimmed but, unlike those made with matchKey, keep
    // upper and lower case apart.
    if (!first.contains(key)) first.insert(key, r.time);
  }
  const int cols = int(grid[0].size());
  for (int i = 1; i < grid.size(); ++i) {
    grid[i].resize(cols);
    const QString event = basic::Trim(grid[i][0]);
    for (int j = 1; j < cols; ++j) {
      const auto it = first.constFind({event, basic::Trim(grid[0][j])});
      if (it != first.constEnd()) grid[i][j] += *it;
    }
  }
}

std::optional<QVector<PlannedTimeRow>> readPlannedTimes(const QString& connString, QString* error) {
  db::Database d;
  if (!d.open(connString)) {
    if (error) *error = d.lastError();
    return std::nullopt;
  }
  bool ok = false;
  const QList<QVariantList> rows = d.select(QStringLiteral("select * from 赛次预时"), {}, &ok);
  // A failed query returns nullopt, whereas an empty table returns an empty list.
  if (!ok) {
    if (error) *error = d.lastError();
    return std::nullopt;
  }
  QVector<PlannedTimeRow> out;
  out.reserve(rows.size());
  auto text = [](const QVariantList& r, int i) { return i < r.size() ? r[i].toString() : QString(); };
  for (const QVariantList& r : rows) out.append({text(r, 0), text(r, 1), text(r, 2)});
  return out;
}

bool storePlannedTimes(const QString& connString, const QVector<PlannedTimeRow>& rows, QString* error) {
  db::Database d;
  // Called ahead of each rollback, so the text handed back belongs to the step that failed,
  // whatever the rollback does to the last error.
  auto failed = [&]() {
    if (error) *error = d.lastError();
    return false;
  };
  if (!d.open(connString)) return failed();
  if (!d.transaction()) return failed();
  if (!d.exec(QStringLiteral("delete from 赛次预时"))) {
    const bool r = failed();
    d.rollback();
    return r;
  }
  const QString insert = QStringLiteral("insert into 赛次预时 (项目, 分组, 时间) values (?, ?, ?)");
  for (const PlannedTimeRow& r : rows)
    if (!d.exec(insert, {r.event, r.group, r.time})) {
      const bool res = failed();
      d.rollback();
      return res;
    }
  if (!d.commit()) {
    const bool r = failed();
    d.rollback();
    return r;
  }
  return true;
}

}  // namespace chair::booklet
