/*
 * Looks up events, groups and combined events in the shared module state and builds the lists
 * behind it from the tables. Those lists count from 1 with an unused slot 0, so an index of 0
 * means not found. Heat capacities are read through readHeatCapacity, both for the heat size list
 * and for the order of places, so both accept the same values. The remaining functions set record
 * filters and supply the unit names for the pick lists.
 */
#include "chair/meet/catalogue.h"

#include "chair/entries/FrmApply.h"

#include "chair/forms.h"
#include "chair/meet/FrmUnit.h"
#include "common/plain_number.h"
#include "platform/db/recordset.h"
#include "platform/text/basic.h"

namespace chair {

// The count and the list are separate fields, so the loop is bounded by both. With the codes "",
// 100米, 跳高 and a count of 2, 跳高 gives 2. Stored codes are compared untrimmed.
int eventIndex(const QString& code, const VozerModule& m) {
  for (int i = 1; i <= m.eventCount && i < m.eventCodes.size(); ++i)
    if (m.eventCodes[i] == code) return i;
  return 0;
}

int groupIndex(const QString& code, const VozerModule& m) {
  for (int i = 1; i <= m.groupCount && i < m.groupCodes.size(); ++i)
    if (m.groupCodes[i] == code) return i;
  return 0;
}

// Tells an unlisted event (nullopt) from a listed one with capacity 0. A listed event beyond the
// end of HeatSizeList also gives 0.
std::optional<int> listedHeatSize(const QString& code, const VozerModule& m) {
  // Blank records leave empty slots in eventCodes, and an empty code would match the first of
  // them.
  if (code.isEmpty()) return std::nullopt;
  for (int i = 1; i <= m.eventCount && i < m.eventCodes.size(); ++i) {
    if (basic::Trim(m.eventCodes[i]) == code) return i < m.HeatSizeList.size() ? m.HeatSizeList[i] : 0;
  }
  return std::nullopt;
}

// Gives 0 both for an unlisted event and for one not divided into heats; where that matters, call
// listedHeatSize.
int heatSizeOf(const QString& code, const VozerModule& m) { return listedHeatSize(code, m).value_or(0); }

int allRoundIndex(const QString& name, const VozerModule& m) {
  for (int k = 1; k <= m.allRoundCount && k < m.AllRoundDef.size(); ++k)
    if (basic::Trim(m.AllRoundDef[k].name) == name) return k;
  return 0;
}

// Slot i belongs to record i, counted from 1. A blank record keeps its empty slot, so later codes
// are not shifted. The walk moves the current row and does not restore it.
QStringList tableCodes(db::Recordset& rs, const QString& field) {
  const int count = rs.recordCount();
  QStringList codes;
  codes.resize(count + 1);
  int i = 1;
  for (bool on = rs.moveFirst(); on && i <= count; on = rs.moveNext(), ++i) {
    const QString code = basic::Trim(rs.value(field).toString());
    if (!code.isEmpty()) codes[i] = code;
  }
  return codes;
}

// Null and blank read as 0; nullopt means the value cannot be used, and callers have to tell that
// apart from 0. So "8" gives 8, while "abc" and "40000" give nullopt.
std::optional<int> readHeatCapacity(const QVariant& value) {
  if (value.isNull()) return 0;
  const QString text = value.toString();
  if (basic::Trim(text).isEmpty()) return 0;
  const std::optional<double> number = common::readPlainNumber(text);
  // The range is checked on the value as stored: "-0.4" rounded first would
  // read 0 and make a track event a field event without a word, as 40000
  // or "８" would.
  if (!number || *number < 0 || *number > 32767) return std::nullopt;
  const auto n = basic::CInt(*number);
  if (!n || *n < 0) return std::nullopt;
  return *n;
}

namespace {
// A plain number that is no capacity only by its size.
bool capacityOutOfRange(const QVariant& value) {
  // "40000" is a number and so out of range, while "abc" is no number at all; the message names
  // the fault accordingly.
  return !value.isNull() && common::readPlainNumber(value.toString()) && !readHeatCapacity(value);
}
}  // namespace

// An empty result accepts the input, and blank input is accepted. This is stricter than reading a
// stored value: only the digits 0 to 9 pass, so a sign or a decimal point is refused. The limit of
// five characters keeps toInt within range: "99999" converts and then fails against 32767.
QString typedCapacityRefusal(const QVariant& typed) {
  const QString text = basic::Trim(typed.toString());
  bool digits = !text.isEmpty() && text.size() <= 5;
  for (const QChar c : text) digits = digits && c >= u'0' && c <= u'9';
  if (text.isEmpty() || (digits && text.toInt() <= 32767)) return {};
  return QStringLiteral("小组容量“") + text + QStringLiteral("”不是有效的数字，未写入！\n") + kCapacityTypingHint;
}

QString unreadableCapacityMessage(const QVariant& code, const QVariant& value, const QString& consequence) {
  const QString fault =
      capacityOutOfRange(value) ? QStringLiteral("”不在0至32767之间，") : QStringLiteral("”不是数字，");
  return QStringLiteral("项目“") + basic::Trim(code.toString()) + QStringLiteral("”的小组容量“") +
         basic::Trim(value.toString()) + fault + consequence + u'\n' + kCapacityTypingHint;
}

// Finds whether the smaller or the bigger result wins. The nullopt case is kept for an unreadable
// capacity, with the message in stop if the caller passed one; an unknown event counts as
// SmallerFirst.
std::optional<common::PlaceOrder> placeOrderOf(const db::Recordset& events, const QString& event, QString* stop,
                                               const QString& consequence) {
  QString code = basic::Trim(event);
  // For a part of a combined event the text after the first percent sign decides: 男子五项%跳远 is
  // looked up as 跳远.
  if (const qsizetype pct = code.indexOf(QLatin1Char('%')); pct >= 0) code = basic::Trim(code.mid(pct + 1));
  const int codeColumn = events.fieldIndex(QStringLiteral("项目码"));
  const int capacityColumn = events.fieldIndex(QStringLiteral("小组容量"));
  if (code.isEmpty() || codeColumn < 0 || capacityColumn < 0) return common::PlaceOrder::SmallerFirst;
  for (int p = 0; p < events.recordCount(); ++p) {
    if (basic::Trim(events.valueAt(p, codeColumn).toString()) != code) continue;
    const QVariant value = events.valueAt(p, capacityColumn);
    const std::optional<int> capacity = readHeatCapacity(value);
    if (!capacity) {
      if (stop) *stop = unreadableCapacityMessage(code, value, consequence);
      return std::nullopt;
    }
    // Capacity 0 marks a field event, where the greater distance or height wins. A track event
    // with 8 lanes ranks the smaller time first.
    return *capacity == 0 ? common::PlaceOrder::BiggerFirst : common::PlaceOrder::SmallerFirst;
  }
  return common::PlaceOrder::SmallerFirst;
}

// Replaces both tables, so earlier contents are lost. The extra row and column let indexes start
// at 1: 3 events and 2 groups give 4 by 3 entries. Negative counts are taken as 0.
void sizeModuleTables(VozerModule& m, int events, int groups) {
  events = qMax(0, events);
  groups = qMax(0, groups);
  m.ScoreTable = QVector<QVector<ScoreTableEntry>>(events + 1, QVector<ScoreTableEntry>(groups + 1));
  m.entryCountTable = QVector<QVector<double>>(events + 1, QVector<double>(groups + 1, 0.0));
}

// Stops at the first unreadable capacity and returns its message; an empty result means success.
// The rest of the records are still passed over, so the recordset is left at its end in both
// cases.
QString rebuildHeatSizeList(db::Recordset& events, VozerModule& m, const QString& consequence) {
  QVector<int> sizes(events.recordCount() + 1, 0);
  QString stop;
  int i = 1;
  for (bool on = events.moveFirst(); on && i < sizes.size() && stop.isEmpty(); on = events.moveNext(), ++i) {
    const QVariant value = events.value(QStringLiteral("小组容量"));
    if (const std::optional<int> capacity = readHeatCapacity(value))
      sizes[i] = *capacity;
    else
      stop = unreadableCapacityMessage(events.value(QStringLiteral("项目码")), value, consequence);
  }
  while (!events.eof()) events.moveNext();
  // The list is replaced only when every capacity could be read; otherwise the old one stays
  // whole.
  if (stop.isEmpty()) m.HeatSizeList = sizes;
  return stop;
}

namespace {
// All pairs go into one Filter that is set in a single call, and the result is that of setFilter.
// The five functions below differ only in their number of pairs.
bool applyFilter(db::Recordset& rs, std::initializer_list<std::pair<QString, QString>> terms) {
  db::Filter f;
  for (const auto& [field, value] : terms) f.append(db::FilterTerm{field, value});
  return rs.setFilter(f);
}
}  // namespace

bool setFilter1(db::Recordset& rs, const QString& f1, const QString& v1) {
  return applyFilter(rs, {{f1, v1}});
}
bool setFilter2(db::Recordset& rs, const QString& f1, const QString& v1, const QString& f2,
                const QString& v2) {
  return applyFilter(rs, {{f1, v1}, {f2, v2}});
}
bool setFilter3(db::Recordset& rs, const QString& f1, const QString& v1, const QString& f2,
                const QString& v2, const QString& f3, const QString& v3) {
  return applyFilter(rs, {{f1, v1}, {f2, v2}, {f3, v3}});
}
bool setFilter4(db::Recordset& rs, const QString& f1, const QString& v1, const QString& f2,
                const QString& v2, const QString& f3, const QString& v3, const QString& f4,
                const QString& v4) {
  return applyFilter(rs, {{f1, v1}, {f2, v2}, {f3, v3}, {f4, v4}});
}
bool setFilter5(db::Recordset& rs, const QString& f1, const QString& v1, const QString& f2,
                const QString& v2, const QString& f3, const QString& v3, const QString& f4,
                const QString& v4, const QString& f5, const QString& v5) {
  return applyFilter(rs, {{f1, v1}, {f2, v2}, {f3, v3}, {f4, v4}, {f5, v5}});
}

// Skips blank names, so a position in this list need not match the record number in the table.
QStringList unitPickList(db::Recordset& units) {
  QStringList names;
  for (bool on = units.moveFirst(); on; on = units.moveNext()) {
    const QString name = basic::Trim(units.value(QStringLiteral("单位名称")).toString());
    if (!name.isEmpty()) names.append(name);
  }
  return names;
}

// The empty string in front makes the names count from 1: three names give four strings and a
// unitCount of 3.
void setUnitCatalogue(const QStringList& names, VozerModule& m) {
  m.unitNames = QStringList{QString()} + names;
  m.unitCount = names.size();
}

void refreshApplyLists() {
  // The entries window, once loaded, offers the same lists in its pick lists
  // and sets the unit catalogue from its unit list.
  if (auto* apply = loadedForm<FrmApply>()) {
    apply->fillPickLists();
    return;
  }
  // Walks the recordset of the units window itself, so the current row there moves to the end of
  // the walk.
  setUnitCatalogue(unitPickList(loadForm<FrmUnit>().Adodc1));
}

}  // namespace chair
