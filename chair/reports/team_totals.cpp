/*
 * Sums points by unit, group and event and renders the resulting text grid as a workbook and as an
 * HTML page. Both grid builders hand their rows through a visitor to totalsGrid, which adds them
 * into one flat array and then formats it, so a row list and an open table follow the same
 * matching rules. The workbook and page code take the sums back from the grid by column position
 * (unit, group, the events, subtotal, total, blank), so a change of that layout has to be made in
 * each of them. pageBytes encodes the finished page lines.
 */
#include "chair/reports/team_totals.h"

#include <QHash>

#include <algorithm>

#include "chair/reports/report_rows.h"
#include "chair/vozer_module.h"
#include "platform/db/recordset.h"
#include "platform/text/basic.h"
#include "platform/text/gbk.h"

namespace chair::reports {

using workbook::CellRange;
using workbook::HAlign;
using workbook::Line;
using workbook::Sheet;
using workbook::VAlign;

namespace {

// Outside the grid, or past the end of a short row, the result is an empty text, so callers may
// compute positions without checking the grid's size first.
QString cellOf(const QVector<QStringList>& grid, int r, int c) {
  if (r < 0 || r >= grid.size() || c < 0 || c >= grid[r].size()) return {};
  return grid[r][c];
}

}  // namespace

namespace {

// The catalogue position of a unit, group or event as a row holds it: each
// distinct text of the many rows is matched once.
class PositionCache {
 public:
  // The map is held by reference and must outlive the cache; totalsGrid declares its maps first
  // for that reason.
  explicit PositionCache(const Positions& at) : at_(at) {}
  // The key is the untouched text, so " 100M" and "100m" take two entries with the same position.
  // A text outside the catalogue is remembered too, as 0, and is not matched again.
  int of(const QString& raw) {
    auto it = known_.constFind(raw);
    if (it == known_.cend()) it = known_.insert(raw, positionOf(at_, matchKey(raw)));
    return it.value();
  }

 private:
  const Positions& at_;
  QHash<QString, int> known_;
};

// The grid from the rows that `visit(add)` hands over one by one, as
// add(unit, group, event, total): the texts as the row holds them (a Null
// one as an empty text) and 总分 as it is.
template <typename Visit>
QVector<QStringList> totalsGrid(Visit&& visit, const VozerModule& m) {
  const int units = m.unitCount, groups = m.groupCount, events = m.eventCount;
  const Positions unitAt = cataloguePositions(m.unitNames, units);
  const Positions groupAt = cataloguePositions(m.groupCodes, groups);
  const Positions eventAt = cataloguePositions(m.eventCodes, events);
  PositionCache unitOf(unitAt), groupOf(groupAt), eventOf(eventAt);

  // sums[((u-1)*groups + g-1)*events + e-1]; duplicates in the catalogue
  // share the sums of their key, as the per-cell filter did.
  QVector<double> sums(qsizetype(units) * groups * events, 0.0);
  // A row without points is dropped before its texts are looked up, and one whose unit, group or
  // event is not in the catalogue is dropped before the index is computed, because position 0
  // would give a wrong or negative index.
  visit([&](const QString& unit, const QString& group, const QString& event, const QVariant& total) {
    const std::optional<double> points = pointsOf(total);
    if (!points) return;
    const int u = unitOf.of(unit), g = groupOf.of(group), e = eventOf.of(event);
    if (!u || !g || !e) return;
    // With 2 groups and 3 events, unit 2, group 1, event 3 lands at (1*2 + 0)*3 + 2 = 8. The first
    // factor is widened to qsizetype so that the product is not computed in int.
    sums[(qsizetype(u - 1) * groups + (g - 1)) * events + (e - 1)] += *points;
  });
  // A duplicate catalogue entry reads the sums of the first with its key.
  const QVector<int> firstU = firstPositions(unitAt, m.unitNames, units),
                     firstG = firstPositions(groupAt, m.groupCodes, groups),
                     firstE = firstPositions(eventAt, m.eventCodes, events);
  // Rows were added only under the first position of a key. If units 1 and 3 share a name,
  // firstU[3] is 1 and both show the same sums; a 0 here means the entry has no position at all.
  auto sumAt = [&](int u, int g, int e) {
    const int fu = firstU[u], fg = firstG[g], fe = firstE[e];
    if (!fu || !fg || !fe) return 0.0;
    return sums[(qsizetype(fu - 1) * groups + (fg - 1)) * events + (fe - 1)];
  };

  QVector<QStringList> grid;
  grid.reserve(qsizetype(units) * groups + 1);
  QStringList heading{QStringLiteral("单位"), QStringLiteral("分组")};
  for (int e = 1; e <= events; ++e) heading << m.eventCodes.value(e);
  heading << QStringLiteral("小计") << QStringLiteral("总计") << QString();
  grid << heading;
  for (int u = 1; u <= units; ++u) {
    double unitTotal = 0;
    // Remembers where the unit's rows begin: its total is known only after its last group, and is
    // then written back into all of them.
    const qsizetype first = grid.size();
    for (int g = 1; g <= groups; ++g) {
      QStringList line;
      line.reserve(events + 5);
      line << basic::Trim(m.unitNames.value(u)) << basic::Trim(m.groupCodes.value(g));
      double subtotal = 0;
      for (int e = 1; e <= events; ++e) {
        const double s = sumAt(u, g, e);
        // A sum of 0 leaves the cell empty, whether no row counted there or the points cancelled
        // out. The subtotal below is written even when it is 0.
        line << (s != 0 ? basic::PlainDecimal(s) : QString());
        subtotal += s;
      }
      // The first empty text holds the place of the unit total, filled in after the group loop;
      // the second is the blank last column.
      line << basic::PlainDecimal(subtotal) << QString() << QString();
      unitTotal += subtotal;
      grid << line;
    }
    const QString total = basic::PlainDecimal(unitTotal);
    // Columns 0 and 1 are unit and group, the events follow, then the subtotal: with 3 events the
    // total is column 6, which is events + 3.
    for (qsizetype r = first; r < grid.size(); ++r) grid[r][events + 3] = total;
  }
  return grid;
}

}  // namespace

QVector<QStringList> teamTotalsGrid(const QVector<entries::EntryRow>& rows, const VozerModule& m) {
  return totalsGrid(
      [&rows](auto&& add) {
        for (const entries::EntryRow& row : rows)
          add(row.unit.value_or(QString()), row.group.value_or(QString()), row.event.value_or(QString()), row.total);
      },
      m);
}

QVector<QStringList> teamTotalsGridOfTable(const db::Recordset& rs, const VozerModule& m) {
  const int cUnit = rs.fieldIndex(entries::kColUnit), cGroup = rs.fieldIndex(entries::kColGroup),
            cEvent = rs.fieldIndex(entries::kColEvent), cTotal = rs.fieldIndex(entries::kColTotal);
  return totalsGrid(
      [&](auto&& add) {
        // Without a points column nothing is added, and the grid still comes out complete with
        // zero subtotals and totals. A missing unit, group or event column reads as empty text
        // instead.
        if (cTotal < 0) return;
        auto text = [&rs](int pos, int col) { return col < 0 ? QString() : rs.valueAt(pos, col).toString(); };
        for (int pos = 0, n = rs.recordCount(); pos < n; ++pos) {
          const QVariant total = rs.valueAt(pos, cTotal);
          // pointsOf would drop a Null as well; leaving here saves reading the three texts of an
          // entry that cannot count.
          if (total.isNull()) continue;
          add(text(pos, cUnit), text(pos, cGroup), text(pos, cEvent), total);
        }
      },
      m);
}

workbook::Workbook teamTotalsWorkbook(const QVector<QStringList>& grid, const QStringList& eventCodes,
                                      bool mergeUnits) {
  // Index 0 of the catalogue list is unused, so a list of 4 texts means 3 events. The count comes
  // from this list and not from the grid, so the two must belong to the same catalogue.
  const int events = std::max(0, int(eventCodes.size()) - 1);
  const int lastCol = events + 5;
  const int lastRow = std::max(1, int(grid.size()));
  workbook::Workbook book;
  Sheet& sheet = book.addSheet(kTeamTotalsSheet);
  sheet.setDefaultVAlign(VAlign::Center);
  // The first fourteen columns narrowed, then the table's columns widened.
  for (int c = 1; c <= std::max(14, lastCol); ++c) {
    // Both factors can apply to one column. With 3 events the table is 8 columns wide: columns 1
    // to 8 get 0.9 of the standard width and 9 to 14 get 0.6. Table columns beyond the fourteenth
    // get 1.5.
    double factor = 1;
    if (c <= 14) factor *= 0.6;
    if (c <= lastCol) factor *= 1.5;
    sheet.setColumnWidth(c, Sheet::kStandardColumnWidth * factor);
  }
  QStringList heading{QStringLiteral("单位"), QStringLiteral("分组")};
  for (int e = 1; e <= events; ++e) heading << eventCodes[e];
  heading << QStringLiteral("小计") << QStringLiteral("总分") << QStringLiteral("名次");
  for (int c = 0; c < heading.size(); ++c) sheet.setText(1, c + 1, heading[c]);
  // Grid row 0 is passed over because the sheet has just been given its own heading, whose last
  // two titles differ from the grid's.
  for (int r = 1; r < grid.size(); ++r)
    for (int c = 0; c < lastCol; ++c) {
      const QString text = cellOf(grid, r, c);
      if (text.isEmpty()) continue;
      const QString t = basic::Trim(text);
      // Sums arrive as text and are stored as numbers so that the workbook can calculate with
      // them. Other text is written as it stands, untrimmed.
      if (Sheet::isPlainDecimal(t))
        sheet.setNumber(r + 1, c + 1, t.toDouble());
      else
        sheet.setText(r + 1, c + 1, text);
    }
  if (mergeUnits) {
    // Sheet row r holds grid row r - 1. Runs start below the heading, so a
    // unit named like the heading stays apart.
    int start = 2;
    // A run ends where the next row's unit differs or the sheet ends. With units A, A, A, B in
    // rows 2 to 5, row 4 closes A and merges rows 2 to 4; start becomes 5, and B, a single row, is
    // not merged. Two neighbouring units of the same name form one run.
    for (int r = 2; r <= lastRow; ++r) {
      const QString here = cellOf(grid, r - 1, 0);
      if (here.isEmpty()) break;
      const bool runGoesOn = r + 1 <= lastRow && cellOf(grid, r, 0) == here;
      if (runGoesOn) continue;
      if (r > start)
        for (int c : {1, events + 4, events + 5}) sheet.merge(CellRange(start, c, r, c));
      start = r + 1;
    }
  }
  const CellRange table(1, 1, lastRow, lastCol);
  sheet.setHAlign(table, HAlign::Center);
  sheet.setVAlign(table, VAlign::Center);
  sheet.setBorders(table, Line::Medium, Line::Thin, Line::Thin);
  return book;
}

// Each character is replaced in a single pass, so the ampersand of an inserted entity is not
// escaped again.
QString htmlEscaped(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    switch (c.unicode()) {
      case u'&': out += QLatin1String("&amp;"); break;
      case u'<': out += QLatin1String("&lt;"); break;
      case u'>': out += QLatin1String("&gt;"); break;
      case u'"': out += QLatin1String("&quot;"); break;
      case u'\'': out += QLatin1String("&#39;"); break;
      default: out += c;
    }
  }
  return out;
}

QStringList teamTotalsPageLines(const QVector<QStringList>& grid, const VozerModule& m,
                                const QString& title) {
  const QString G = QString::number(m.groupCount);
  // The width is taken from the heading row. With 3 events it is 8, so C - 2 = 6 is the total, C -
  // 3 = 5 the subtotal and columns 2 to C - 4 = 4 the events.
  const int C = grid.isEmpty() ? 0 : int(grid[0].size());
  auto cell = [&](int r, int c) { return htmlEscaped(basic::Trim(cellOf(grid, r, c))); };
  const QString td = QStringLiteral("<td border='3' align='center' bgcolor='#F195EE'>");
  QStringList eventHeads;
  for (int e = 1; e <= m.eventCount; ++e)
    eventHeads << QStringLiteral("<th  scope='col'>") + htmlEscaped(m.eventCodes.value(e)) +
                      QStringLiteral("</th>");

  QStringList out{QStringLiteral("<html>"), QStringLiteral("<head>"),
                  QStringLiteral("<meta http-equiv='Content-Type' content='text/html; charset=gb2312'>"),
                  QStringLiteral("<title>") + htmlEscaped(title) + QStringLiteral("</title>"),
                  QStringLiteral("<script language='JavaScript' type='text/JavaScript'>"),
                  QStringLiteral("</script>"), QStringLiteral("</head>"), QStringLiteral("<body>"),
                  QStringLiteral("<table border='0' cellspacing='1' cellpadding='1' >"),
                  QStringLiteral("<table border='0' cellpadding='0' cellspacing='1' bgcolor='#F1F8FE'> ")};
  out << QStringLiteral("<tr align='center' bgcolor='#1595EE'>")
      << QStringLiteral("<th  scope='col'>参赛单位名称</th>") << QStringLiteral("<th scope='col'>总分&nbsp;</th>")
      << QStringLiteral("<th scope='col'>小计</th>") << QStringLiteral("<th scope='col'>&nbsp;分组&nbsp;</th>")
      << eventHeads << QStringLiteral("</tr>");
  for (int u = 1; u <= m.unitCount; ++u) {
    // Row 0 is the heading, so with 3 groups unit 2 starts at row 4. This relies on the grid
    // holding exactly groupCount rows for each unit, in catalogue order.
    const int firstRow = (u - 1) * m.groupCount + 1;
    out << QStringLiteral("<tr>")
        << QStringLiteral("<td border='3' rowspan='") + G + QStringLiteral("'align='center' bgcolor='#F195EE'>") +
               htmlEscaped(m.unitNames.value(u)) + QStringLiteral("</td>")
        << QStringLiteral("<td border='3' rowspan= '") + G + QStringLiteral("' align='center' bgcolor='#F195EE'>") +
               cell(firstRow, C - 2) + QStringLiteral("</td>");
    for (int g = 1; g <= m.groupCount; ++g) {
      const int r = (u - 1) * m.groupCount + g;
      // The first group continues the row that holds the unit's name and total; these two cells
      // span all its groups, so later groups open a row of their own without them.
      if (g > 1) out << QStringLiteral("<tr>");
      out << td + cell(r, C - 3) + QStringLiteral("</td>")
          << td + htmlEscaped(m.groupCodes.value(g)) + QStringLiteral("</td>");
      for (int c = 2; c <= C - 4; ++c) out << td + cell(r, c) + QStringLiteral("</td>");
      out << QStringLiteral("</tr>");
    }
    out << QStringLiteral("<tr align='center' bgcolor='#1595EE'>")
        << QStringLiteral("<th  scope='col'>参赛单位名称</th>") << QStringLiteral("<th scope='col'>总分</th>")
        << QStringLiteral("<th scope='col'>小计</th>") << QStringLiteral("<th scope='col'>分&nbsp;组</th>")
        << eventHeads << QStringLiteral("</tr>");
  }
  out << QStringLiteral("</table>") << QStringLiteral("</table>") << QStringLiteral("</html>");
  return out;
}

QByteArray pageBytes(const QStringList& lines) {
  QByteArray out;
  for (const QString& line : lines) {
    QByteArray bytes;
    // The whole line is tried first, and the slower walk by character runs only when that fails.
    if (gbk::encode(line, &bytes)) {
      out += bytes;
    } else {
      // Only this line's odd characters become references.
      const QList<uint> points = line.toUcs4();
      // Code points are used rather than QChars so that a surrogate pair becomes one reference:
      // U+1F600 gives &#128512;.
      for (uint cp : points) {
        const QString ch = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
        QByteArray one;
        if (gbk::encode(ch, &one))
          out += one;
        else
          out += "&#" + QByteArray::number(cp) + ';';
      }
    }
    out += "\r\n";
  }
  return out;
}

bool pageNameAllowed(const QString& name) {
  for (QChar c : name)
    if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
  return true;
}

}  // namespace chair::reports
