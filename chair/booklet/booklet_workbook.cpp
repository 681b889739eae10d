/*
 * Turns the grid of planned times into the sheets of the programme booklet. bookletOrder picks the
 * cells with a first-round time, sorts them and marks them in the grid; the contents, track and
 * field sheets then walk that order through takenEntries, so they need the same marked grid.
 * Whether an event is track or field rests on its capacity in the VozerModule, zero meaning field,
 * so the capacities must be filled beforehand. Heats and entries are grouped once by event and
 * group, under keys that let differently written names meet.
 */
#include "chair/booklet/booklet_workbook.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <memory_resource>
#include <optional>
#include <unordered_map>

#include "chair/booklet/planned_times.h"
#include "chair/reports/grid_export.h"
#include "chair/reports/report_rows.h"
#include "platform/text/basic.h"
#include "platform/text/text_hash.h"

namespace chair::booklet {

using reports::matchKey;
using workbook::CellRange;
using workbook::Sheet;

namespace {

// A planned time must sort below this as text to enter the order: "05-01-09:30" does, since '0'
// comes before '9', while "99-99-99:99" itself does not. A dash sorts before the digits, so a key
// that starts with dashes comes ahead of dated ones.
const QString kKeyBound = QStringLiteral("99-99-99:99");

// A position outside the grid, or past the end of a shorter row, reads as empty.
QString cellAt(const GridTexts& grid, int r, int c) {
  return r >= 0 && r < grid.size() && c >= 0 && c < grid[r].size() ? grid[r][c] : QString();
}

// An event-group of the order as the sheets read it.
struct Taken {
  QString event, group, text;  // trimmed headings and cell text
};

// The entries of the order that still carry their mark, in order.
QVector<Taken> takenEntries(const GridTexts& grid, const QVector<OrderEntry>& order) {
  QVector<Taken> out;
  for (const OrderEntry& e : order) {
    const QString text = basic::Trim(cellAt(grid, e.row, e.col));
    if (!text.endsWith(kOrderMark)) continue;
    out.append({basic::Trim(cellAt(grid, e.row, 0)), basic::Trim(cellAt(grid, 0, e.col)), text});
  }
  return out;
}

// An empty text writes nothing, so callers can pass missing names, units and bibs without checking
// them.
void put(Sheet& sheet, int row, int col, const QString& text) {
  if (!text.isEmpty() && row >= 1) sheet.setTextOrNumber(row, col, text);
}

// Every used column aligned left and every row centred vertically.
void finishSheet(Sheet& sheet) {
  sheet.setDefaultVAlign(workbook::VAlign::Center);
  const int rows = sheet.lastRow(), cols = sheet.lastCol();
  if (rows > 0 && cols > 0) sheet.setHAlign(CellRange(1, 1, rows, cols), workbook::HAlign::Left);
}

// For n = 3, event A, group B and text T this gives " 3、A /B /T".
QString title(int n, const Taken& t) {
  return QLatin1Char(' ') + QString::number(n) + QStringLiteral("、") + t.event + QStringLiteral(" /") + t.group +
         QStringLiteral(" /") + t.text;
}

using Key = QPair<QString, QString>;
// Table rows and grid headings must both come through here; a raw name on one side would miss its
// partner.
Key keyOf(const QString& event, const QString& group) { return {matchKey(event), matchKey(group)}; }

// The rows of each event and group, in the order given, by key. A table of
// a whole city holds a few hundred pairs as they are written: each pair's
// key is made once, and the rows of pairs that share a key put back in order.
template <typename PairOf>
QHash<Key, QVector<int>> rowsByKey(int count, PairOf&& pairOf) {
  // Rows are first gathered under the names as written, so matchKey runs once per distinct
  // spelling and not once per row. Rows for which pairOf gives nothing are left out.
  QHash<Key, QVector<int>> raw;
  for (int i = 0; i < count; ++i)
    if (const std::optional<Key> pair = pairOf(i)) raw[*pair].append(i);
  QHash<Key, QVector<int>> keyed;
  QSet<Key> joined;
  for (auto it = raw.begin(); it != raw.end(); ++it) {
    const Key key = keyOf(it.key().first, it.key().second);
    QVector<int>& rows = keyed[key];
    // A list from raw holds at least one row, so an empty one here means the key is new.
    if (rows.isEmpty()) {
      rows = std::move(it.value());
    } else {
      rows += it.value();
      joined.insert(key);
    }
  }
  // The hash is walked in no set order, so joined lists can be out of order: rows 0 and 2 under
  // one spelling and 1 under another may join as 0, 2, 1 and are sorted back to 0, 1, 2. Lists
  // from a single spelling are in order already.
  for (const Key& key : joined) std::sort(keyed[key].begin(), keyed[key].end());
  return keyed;
}

QString trimmedText(const heats::Text& t) { return heats::trimmed(t); }

}  // namespace

// Returns all that follows the label, to the end of the cell, so a later part of the text belongs
// to the key as well. A cell without the label gives an empty key.
QString firstRoundKey(const QString& cellText) {
  const QString t = basic::Trim(cellText);
  const int at = t.indexOf(kFirstRoundLabel);
  return at < 0 ? QString() : t.mid(at + kFirstRoundLabel.size());
}

// Changes the grid it is given: each cell taken gets the order mark at its end. Cells that already
// carry the mark are not taken again, so the caller has to keep the returned order together with
// the marked grid.
QVector<OrderEntry> bookletOrder(GridTexts& grid) {
  struct Candidate {
    QString key;
    OrderEntry at;
  };
  QVector<Candidate> candidates;
  for (int r = 1; r < grid.size(); ++r)
    for (int c = 1; c < grid[r].size(); ++c) {
      const QString& text = grid[r][c];
      if (!basic::Trim(text).contains(kFirstRoundLabel) || text.endsWith(kOrderMark)) continue;
      QString key = firstRoundKey(text);
      if (key < kKeyBound) candidates.append({std::move(key), {r, c}});
    }
  // Stable, so cells with equal keys keep the order of the scan: by row, then by column.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.key < b.key; });
  QVector<OrderEntry> order;
  order.reserve(candidates.size());
  for (const Candidate& c : candidates) {
    // Added after sorting, so the mark is in none of the compared keys.
    grid[c.at.row][c.at.col] += kOrderMark;
    order.append(c.at);
  }
  return order;
}

bool isTrackEventGroup(const QString& eventCode, const VozerModule& m) {
  return capacityOfCode(basic::Trim(eventCode), m) != 0;
}

// For n = 2, event A, group B and text T this gives " 2.A/B/T".
QString contentsLine(int n, const QString& event, const QString& group, const QString& cellText) {
  return QLatin1Char(' ') + QString::number(n) + QLatin1Char('.') + basic::Trim(event) + QLatin1Char('/') +
         basic::Trim(group) + QLatin1Char('/') + basic::Trim(cellText);
}

void fillContentsSheet(Sheet& sheet, const GridTexts& grid, const QVector<OrderEntry>& order, ContentsKind kind,
                       const VozerModule& m) {
  int n = 0;
  for (const Taken& t : takenEntries(grid, order)) {
    if (kind == ContentsKind::Track && !isTrackEventGroup(t.event, m)) continue;
    if (kind == ContentsKind::Field && isTrackEventGroup(t.event, m)) continue;
    // Counts only the lines kept, so each sheet numbers from 1 without gaps. Line n goes to row 2n
    // + 1: the first to row 3, the second to row 5, with a blank row between.
    ++n;
    QString line = contentsLine(n, t.event, t.group, t.text);
    if (kind == ContentsKind::Schedule) {
      const int at = line.indexOf(kFirstRoundLabel);
      if (at >= 0) line.replace(at, kFirstRoundLabel.size(), QStringLiteral("初赛："));
    }
    sheet.setText(2 * n + 1, 2, line);
  }
  finishSheet(sheet);
}

void fillCoverSheet(Sheet& sheet, const BookletCover& cover) {
  // An empty title leaves its cell unwritten, while the three lines below keep their labels even
  // when nothing was entered.
  put(sheet, 3, 2, cover.title);
  sheet.setText(22, 3, QStringLiteral("举办单位：") + cover.organiser);
  sheet.setText(24, 3, QStringLiteral("比赛时间：") + cover.dates);
  sheet.setText(26, 3, QStringLiteral("比赛地点：") + cover.venue);
  finishSheet(sheet);
}

void fillTrackContent(Sheet& sheet, const GridTexts& grid, const QVector<OrderEntry>& order,
                      const QVector<heats::HeatRow>& heatRows, const QVector<entries::EntryRow>& entryRows,
                      bool noBibs, const VozerModule& m) {
  const QHash<Key, QVector<int>> heatsOf = rowsByKey(int(heatRows.size()), [&](int i) -> std::optional<Key> {
    if (!heatRows[i].event() || !heatRows[i].group()) return std::nullopt;
    return Key{*heatRows[i].event(), *heatRows[i].group()};
  });
  // A pooled slot's name and unit: the first entry holding its bib, looked
  // up only once a pooled heat asks. The map's nodes, one per entry, come
  // from one block given back at once, not each allocated and freed.
  std::pmr::monotonic_buffer_resource byBibNodes;
  // Declared after its buffer, so it is destroyed first, while the memory of its nodes still
  // exists.
  std::pmr::unordered_map<QString, int, text::TextHash> byBib(&byBibNodes);
  bool byBibMade = false;
  // Returns null when no entry holds the bib. The pointer leads into entryRows, which stays
  // unchanged during the call.
  auto firstOfBib = [&](const QString& bib) -> const entries::EntryRow* {
    if (!byBibMade) {
      byBibMade = true;
      // The first row holding a bib is the one kept.
      byBib.reserve(std::size_t(entryRows.size()));
      for (int i = 0; i < int(entryRows.size()); ++i)
        if (entryRows[i].id) byBib.try_emplace(matchKey(*entryRows[i].id), i);
    }
    const auto it = byBib.find(matchKey(bib));
    return it == byBib.end() ? nullptr : &entryRows[it->second];
  };

  int row = 0, n = 0;
  for (const Taken& t : takenEntries(grid, order)) {
    const int capacity = capacityOfCode(t.event, m);
    if (capacity == 0) continue;
    // Counted before the heats are looked up, so an event without heats still uses up its number
    // and the numbers stay equal to those of 径赛目录.
    ++n;
    ++row;
    const auto heats = heatsOf.constFind(keyOf(t.event, t.group));
    if (heats == heatsOf.constEnd() || heats->isEmpty()) continue;
    sheet.setText(row, 1, title(n, t));
    // Lanes 1 to 8 stand in columns 2 to 9. With the title in row 1, the lane numbers are in row 3
    // and the first heat has names in row 4, units in 5 and bibs in 6. The next heat starts at row
    // 8, or at row 7 without bibs.
    if (capacity <= 8) {
      for (int lane = 1; lane <= 8; ++lane) sheet.setText(row + 2, lane + 1, QLatin1Char(' ') + QString::number(lane));
      row += 3;
      for (int h : *heats) {
        const heats::HeatRow& heat = heatRows[h];
        for (int lane = 1; lane <= 8; ++lane) {
          put(sheet, row, lane + 1, heat.name(lane).value_or(QString()));
          put(sheet, row + 1, lane + 1, heat.unit(lane).value_or(QString()));
          if (!noBibs) put(sheet, row + 2, lane + 1, heat.bib(lane).value_or(QString()));
        }
        row += noBibs ? 3 : 4;
      }
    } else {
      row += 2;
      for (int h : *heats) {
        const heats::HeatRow& heat = heatRows[h];
        // A pooled heat has up to 24 slots in three blocks, starting at fields 4, 12 and 20. With
        // the title in row 1 the blocks start at rows 3, 7 and 11, each with name, bib and unit
        // below one another. The next heat begins five rows after the last block written: row 16
        // after three blocks, row 8 after one.
        for (int block = 0; block < 3; ++block) {
          const int first = 4 + 8 * block;  // field position of the block's first slot
          if (block > 0) {
            // A second or third block counts as unused when its first slot is empty, and then
            // takes no rows.
            if (!heat.f[first]) continue;
            row += 4;
          }
          for (int s = 0; s < 8; ++s) {
            const heats::Text& bib = heat.f[first + s];
            if (!bib) continue;
            // A bib that no entry holds is still printed, with the name and unit left blank.
            const entries::EntryRow* e = firstOfBib(trimmedText(bib));
            put(sheet, row, s + 2, e ? entries::trimmed(e->name) : QString());
            put(sheet, row + 1, s + 2, *bib);
            put(sheet, row + 2, s + 2, e ? entries::trimmed(e->unit) : QString());
          }
        }
        row += 5;
      }
    }
  }
  finishSheet(sheet);
}

void fillFieldContent(Sheet& sheet, const GridTexts& grid, const QVector<OrderEntry>& order,
                      const QVector<entries::EntryRow>& entryRows, const VozerModule& m) {
  const QHash<Key, QVector<int>> entriesOf = rowsByKey(int(entryRows.size()), [&](int i) -> std::optional<Key> {
    if (!entryRows[i].event || !entryRows[i].group) return std::nullopt;
    return Key{*entryRows[i].event, *entryRows[i].group};
  });

  int row = 0, n = 0;
  for (const Taken& t : takenEntries(grid, order)) {
    if (capacityOfCode(t.event, m) != 0) continue;
    // Events without entries are counted too, so the numbers agree with those of 田赛目录.
    ++n;
    ++row;
    const auto found = entriesOf.constFind(keyOf(t.event, t.group));
    if (found == entriesOf.constEnd() || found->isEmpty()) continue;
    const QVector<int>& list = *found;
    sheet.setText(row, 1, title(n, t));
    row += 2;
    // The name and bib look-ups of an entry without a bib search this
    // event-group only, the first row winning.
    auto idOfName = [&](const QString& name) {
      for (int i : list)
        if (entryRows[i].name && matchKey(*entryRows[i].name) == matchKey(name))
          return entryRows[i].id ? entries::trimmed(entryRows[i].id) : QStringLiteral("0");
      return QStringLiteral("0");
    };
    auto unitOfId = [&](const QString& id) {
      for (int i : list)
        if (entryRows[i].id && matchKey(*entryRows[i].id) == matchKey(id)) return entries::trimmed(entryRows[i].unit);
      return QString();
    };
    // Eight entries to a band, and bands five rows apart. With the title in row 1, eleven entries
    // fill a band of eight from row 4 and one of three from row 9, each with bib, name and unit
    // below one another; the next title then goes to row 14.
    for (int start = 0; start < list.size(); start += 8) {
      ++row;
      for (int k = 0; k < 8 && start + k < list.size(); ++k) {
        const entries::EntryRow& e = entryRows[list[start + k]];
        // Leaves the column blank instead of moving the later entries up.
        if (!e.name) continue;
        const QString name = entries::trimmed(e.name);
        // A bib of blanks counts as none. The bib is then sought by name and the unit by the bib
        // found, so an entry left with "0" gets a unit only if some row here holds the bib "0".
        const bool ownBib = !entries::trimmed(e.id).isEmpty();
        const QString bib = ownBib ? entries::trimmed(e.id) : idOfName(name);
        const QString unit = ownBib ? entries::trimmed(e.unit) : unitOfId(bib);
        put(sheet, row, k + 2, bib);
        put(sheet, row + 1, k + 2, name);
        put(sheet, row + 2, k + 2, unit);
      }
      row += 4;
    }
  }
  finishSheet(sheet);
}

// The tabs end up reading 比赛日程, 田赛内容, 田赛目录, 径赛内容, 径赛目录, 总目录, 封面. Grid and order are shared by all
// sheets but the cover and must belong together, marks included.
workbook::Workbook bookletWorkbook(const GridTexts& grid, const QVector<OrderEntry>& order, const BookletCover& cover,
                                   bool noBibs, const QVector<heats::HeatRow>& heatRows,
                                   const QVector<entries::EntryRow>& entryRows, const VozerModule& m) {
  workbook::Workbook book;
  // Each sheet goes in front of the ones before it, so the last made shows first.
  fillCoverSheet(book.insertSheet(0, QStringLiteral("封面")), cover);
  fillContentsSheet(book.insertSheet(0, QStringLiteral("总目录")), grid, order, ContentsKind::All, m);
  fillContentsSheet(book.insertSheet(0, QStringLiteral("径赛目录")), grid, order, ContentsKind::Track, m);
  fillTrackContent(book.insertSheet(0, QStringLiteral("径赛内容")), grid, order, heatRows, entryRows, noBibs, m);
  fillContentsSheet(book.insertSheet(0, QStringLiteral("田赛目录")), grid, order, ContentsKind::Field, m);
  fillFieldContent(book.insertSheet(0, QStringLiteral("田赛内容")), grid, order, entryRows, m);
  fillContentsSheet(book.insertSheet(0, QStringLiteral("比赛日程")), grid, order, ContentsKind::Schedule, m);
  return book;
}

// Exports the heading column and one column per group, so five groups give six columns; a negative
// count leaves the heading column alone.
workbook::Workbook plannedTimeWorkbook(const GridTexts& grid, int groupCount) {
  workbook::Workbook book =
      reports::gridWorkbook(grid, int(grid.size()), qMax(0, groupCount) + 1, kPlannedTimeSheet, reports::GridStyle::Centred);
  Sheet& sheet = book.sheet(0);
  // The first ten columns are widened whatever the number of groups; columns beyond them keep the
  // width gridWorkbook gave them.
  for (int c = 1; c <= 10; ++c) sheet.setColumnWidth(c, Sheet::kStandardColumnWidth * 1.6);
  // Unlike the statistics tables, the planned times open on A1 alone.
  sheet.setSelection(CellRange(1, 1));
  return book;
}

}  // namespace chair::booklet
