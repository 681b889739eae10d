/*
 * Turns the entries into a count table and then into recording sheets. EntryGroups indexes the
 * rows by event and group; fieldGroupTable uses it to fill the counts, and selectEventGroups walks
 * the finished table and uses it again to find the athletes of each cell that is not blank.
 * recordingWorkbook writes the selection out. The index holds row positions, so it must be used
 * with the vector it was built from.
 */
#include "chair/field_sheets/field_groups.h"

#include <algorithm>

#include "chair/meet/catalogue.h"
#include "chair/vozer_module.h"
#include "platform/db/recordset.h"
#include "platform/text/basic.h"

namespace chair::field_sheets {

using entries::EntryRow;
using entries::Value;

namespace {

// A value as a filter term finds it: ASCII letters folded, nothing trimmed.
QString folded(const QString& s) {
  // Most codes hold no capital: they are shared, not copied.
  const auto capital = [](QChar c) { return c.unicode() >= u'A' && c.unicode() <= u'Z'; };
  if (std::none_of(s.begin(), s.end(), capital)) return s;
  QString k = s;
  // Only A to Z are shifted, by 32 to the small letter: "Ab1" becomes "ab1", while an accented
  // capital stays as it is.
  for (QChar& c : k)
    if (capital(c)) c = QChar(c.unicode() + 32);
  return k;
}

// One shared empty list, so that rowsOf can return a reference even when the pair is not found.
const QVector<int>& noRows() {
  static const QVector<int> none;
  return none;
}

// With width 4, "abcdef" gives "abcd" and "ab" gives "ab" followed by two spaces.
QString cutOrPadded(const QString& s, int width) { return s.left(width).leftJustified(width, u' '); }

}  // namespace

QString noAthletesMessage(const QString& event, const QString& group) {
  return QStringLiteral("提示：报名表内无 ") + event + u' ' + group + QStringLiteral(" 项目分组的运动员。");
}

EntryGroups::EntryGroups(const QVector<EntryRow>& rows) {
  for (int i = 0; i < rows.size(); ++i) {
    const EntryRow& r = rows[i];
    // A row with a Null event or group is in no list, so no lookup can return it.
    if (r.event && r.group) groups_[qMakePair(folded(*r.event), folded(*r.group))].append(i);
  }
}

const QVector<int>& EntryGroups::rowsOf(const QString& event, const QString& group) const {
  const auto it = groups_.constFind(qMakePair(folded(event), folded(group)));
  return it == groups_.constEnd() ? noRows() : *it;
}

QStringList subEntryCodes(const QVector<EntryRow>& rows) {
  QStringList codes;
  QSet<QString> seen;
  for (const EntryRow& r : rows) {
    if (!r.event || !r.event->contains(u'%')) continue;
    const QString code = basic::Trim(*r.event);
    // The set answers whether a code was seen; the list keeps the order of first occurrence.
    if (!seen.contains(code)) {
      seen.insert(code);
      codes << code;
    }
  }
  return codes;
}

QString countText(int athletes) { return athletes == 0 ? QString() : QString::number(athletes) + QStringLiteral(" 人"); }

CountTable fieldGroupTable(const QVector<EntryRow>& rows, const EntryGroups& groups, const VozerModule& m) {
  const QStringList subs = subEntryCodes(rows);
  const int groupCount = qMax(0, m.groupCount);
  // Sized for the case that every event is listed: 10 events, 2 sub-entry codes and 3 groups give
  // 13 rows of 4 cells. Events left out below make for blank rows at the end.
  CountTable table(qMax(0, m.eventCount) + int(subs.size()) + 1, QStringList(groupCount + 1));
  for (int j = 1; j <= groupCount && j < m.groupCodes.size(); ++j) table[0][j] = m.groupCodes[j];

  QStringList listed;
  for (int i = 1; i <= m.eventCount && i < m.eventCodes.size(); ++i) {
    const QString code = basic::Trim(m.eventCodes[i]);
    // A blank catalogue line names no event: nothing to count beside it.
    if (code.isEmpty() || code.endsWith(u'项')) continue;
    if (heatSizeOf(code, m) == 0) listed << code;
  }
  for (const QString& code : subs)
    if (heatSizeOf(code.mid(code.indexOf(u'%') + 1), m) == 0) listed << code;

  for (int r = 0; r < listed.size(); ++r) {
    QStringList& row = table[r + 1];
    row[0] = listed[r];
    for (int j = 1; j <= groupCount; ++j) row[j] = countText(groups.count(listed[r], basic::Trim(table[0][j])));
  }
  return table;
}

bool isHighJumpKind(const QString& event) {
  return event.contains(QStringLiteral("跳高")) || event.contains(QStringLiteral("撑竿"));
}

UnitText unitTextOf(Recording which) {
  switch (which) {
    case Recording::HighJump: return UnitText::Trimmed;
    case Recording::Other: return UnitText::AsStored;
    case Recording::All: break;
  }
  return UnitText::None;
}

AthleteSlot athleteSlot(const EntryRow& row, UnitText unit) {
  AthleteSlot s;
  // A Null name gives four spaces, whereas a Null bib leaves its text empty.
  s.name = cutOrPadded(row.name.value_or(QString()), 4);
  if (row.id) s.bib = cutOrPadded(*row.id, 5);
  if (row.unit && unit == UnitText::Trimmed) s.unit = basic::Trim(*row.unit);
  if (row.unit && unit == UnitText::AsStored) s.unit = *row.unit;
  return s;
}

Selection selectEventGroups(const CountTable& table, const QVector<EntryRow>& rows, const EntryGroups& groups,
                            Recording which) {
  Selection out;
  if (table.isEmpty()) return out;
  const QStringList& heads = table[0];
  const UnitText unit = unitTextOf(which);
  for (int r = 1; r < table.size(); ++r) {
    const QString event = basic::Trim(table[r].value(0));
    // Passes over the blank rows that fieldGroupTable leaves at the end.
    if (event.isEmpty()) continue;
    const bool highJump = isHighJumpKind(event);
    for (int c = 1; c < heads.size(); ++c) {
      const QString group = basic::Trim(heads[c]);
      if (basic::Trim(table[r].value(c)).isEmpty()) continue;
      const QVector<int>& found = groups.rowsOf(event, group);
      // Tested before the kind, so a single-kind export also reports missing athletes of the other
      // kind.
      if (found.isEmpty()) {
        out.messages << noAthletesMessage(event, group);
        continue;
      }
      if ((which == Recording::HighJump && !highJump) || (which == Recording::Other && highJump)) continue;
      EventGroupSheet sheet{event, group, highJump, QVector<AthleteSlot>(found.size())};
      int slot = 0;
      // The slot advances only for rows with a name, so gaps close up: of three rows with the
      // second unnamed, slots 0 and 1 are filled and slot 2 stays empty.
      for (int i : found)
        if (rows[i].name) sheet.lineup[slot++] = athleteSlot(rows[i], unit);
      out.sheets << sheet;
    }
  }
  return out;
}

workbook::Workbook recordingWorkbook(const Selection& selection, Recording which) {
  workbook::Workbook book;
  const bool withUnit = which != Recording::All;
  // Inserting at 0 reverses the order: selections A, B, C end up as sheets C, B, A.
  for (const EventGroupSheet& s : selection.sheets)
    buildRecordingSheet(book.insertSheet(0, s.event + s.group), s.highJump, withUnit, s.event, s.group, s.lineup);
  if (book.sheetCount() == 0) book.addSheet(QStringLiteral("Sheet1"));
  return book;
}

QVector<EntryRow> entriesByName(db::Recordset& snapshot) {
  // The sort is made on the caller's recordset and stays there after the return; readEntries then
  // picks the rows up in that order.
  snapshot.setSort(db::Sort{db::SortKey{entries::kColName}});
  return entries::readEntries(snapshot, entries::kEntryFields);
}

}  // namespace chair::field_sheets
