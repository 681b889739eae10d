/*
 * Builds the text codes of events, sub-entries, units and heats and takes them apart again, as
 * functions without shared state. The note of a combined event passes through several of them:
 * noteWithSubEvent writes the "%" framing that noteHoldsSubEvent searches and readCombinedNote
 * splits into slots, with subEventCount giving the number expected. Heat numbers get their "QN"
 * and "SP" marks in firstRoundHeatNumber and are known by them in isSubEventHeat and isPooledHeat,
 * so a mark has to change in both places.
 */
#include "chair/meet/codes.h"

#include "common/heat_list_message.h"
#include "platform/text/basic.h"

namespace chair {

namespace {
const QString kXiang = QStringLiteral("项");
const QString kPercent = QStringLiteral("%");
}  // namespace

// The mark must come last here, while subEventCount takes the first one anywhere: "项目1" is no
// combined event, yet subEventCount gives 1 for it. Test with this before counting.
bool isCombinedEvent(const QString& code) { return basic::Trim(code).endsWith(kXiang); }

int xiangS(const QString& strjx) {
  // indexOf finds an empty string at position 0, which would otherwise count as 1.
  if (strjx.isEmpty()) return 0;
  const int pos = QString::fromUtf16(kNumerals).indexOf(strjx);
  return pos < 0 ? 0 : pos + 1;
}

int subEventCount(const QString& code) {
  const QString c = basic::Trim(code);
  const int at = c.indexOf(kXiang);
  if (at < 0) return 0;
  if (at == 0) return 1;
  // For "男子十项" the first "项" is at 3, so the character at 2, "十", gives 10.
  return xiangS(c.mid(at - 1, 1));
}

QString countWordOf(const QString& name) {
  const int at = name.indexOf(kXiang);
  if (at < 0) return QString();
  return name.mid(qMax(0, at - 1), at == 0 ? 1 : 2);
}

// From Null, adding "100米" and then "跳高" gives "%100米%" and then "%100米%跳高%": the closing "%" of
// one name opens the next.
QString noteWithSubEvent(const QString& note, const QString& name) {
  if (note.isNull()) return kPercent + name + kPercent;
  const QString t = basic::Trim(note);
  if (!t.endsWith(kPercent)) return kPercent + t + name + kPercent;
  return t + name + kPercent;
}

bool noteHoldsSubEvent(const QString& note, const QString& name) {
  const QString wanted = basic::Trim(name);
  // Splitting "%跳高%" also yields an empty piece at each end, which a blank name would match.
  if (wanted.isEmpty()) return false;
  const QStringList parts = basic::Trim(note).split(kPercent);
  for (const QString& p : parts)
    if (basic::Trim(p) == wanted) return true;
  return false;
}

// Each round cuts one piece off the front of `rest`. "%100米%跳高%" with count 2 fills both slots
// without a warning; with count 3 the text runs out after slot 2, and with count 1 "跳高%" is left
// over, each giving Count.
NoteReading readCombinedNote(const QString& note, int count) {
  NoteReading r;
  r.subCodes.resize(count + 1);
  const QString t = basic::Trim(note);
  if (!t.startsWith(kPercent) || !t.endsWith(kPercent)) r.warnings.append(NoteWarning::Format);
  // The first character is taken for the opening "%" whatever it is.
  QString rest = t.mid(1);
  for (int j = 1; j <= count; ++j) {
    QString taken;
    bool took = false;
    const int p = rest.indexOf(kPercent);
    if (p >= 0) {
      taken = rest.left(p);
      rest = rest.mid(p + 1);
      took = true;
    }
    // Tested before the blank piece below, so a note that ends too early is reported as Count even
    // when its last piece is blank.
    if (j < count && rest.isEmpty()) {
      if (took && !basic::Trim(taken).isEmpty()) r.subCodes[j] = subCodeSlot(taken);
      r.warnings.append(NoteWarning::Count);
      return r;
    }
    if (took && basic::Trim(taken).isEmpty()) {
      r.warnings.append(NoteWarning::Format);
      return r;
    }
    if (took) r.subCodes[j] = subCodeSlot(taken);
  }
  // A last name without its closing "%" also stays in `rest`, so such a note can give Format and
  // Count together.
  if (!rest.isEmpty()) r.warnings.append(NoteWarning::Count);
  return r;
}

// "跳高" is kept with eight blanks behind it, so trim a slot before comparing it; subEntryCode does
// so itself.
QString subCodeSlot(const QString& code) { return code.leftJustified(10, QLatin1Char(' '), true); }

bool isSubEntryCode(const QString& code) { return code.contains(kPercent); }

QString subEntryCode(const QString& combined, const QString& subEvent) {
  return basic::Trim(combined) + kPercent + basic::Trim(subEvent);
}

QString combinedOfSubEntry(const QString& code) {
  const int p = code.indexOf(kPercent);
  return p < 0 ? code : code.left(p);
}

QString subEventOfSubEntry(const QString& code) {
  const int p = code.indexOf(kPercent);
  return p < 0 ? QString() : code.mid(p + 1);
}

bool isRelayByStar(const QString& code) { return code.contains(QLatin1Char('*')); }

// "4×100米接力" is a relay here but not for isRelayByStar.
bool isRelayEvent(const QString& code) {
  return code.contains(QLatin1Char('*')) || code.contains(QStringLiteral("接力"));
}

QString groupSexForEntry(const QString& groupCode) {
  if (groupCode.contains(QStringLiteral("男"))) return QStringLiteral("男");
  if (groupCode.contains(QStringLiteral("女"))) return QStringLiteral("女");
  return QString();
}

// The tests are not exclusive, so "男女混合" gives "女" here and "男" in groupSexForEntry.
QString groupSexForRecord(const QString& groupCode) {
  QString sex;
  if (groupCode.contains(QStringLiteral("男"))) sex = QStringLiteral("男");
  if (groupCode.contains(QStringLiteral("女"))) sex = QStringLiteral("女");
  return sex;
}

bool isValidUnitCode(const QString& code) {
  if (code.size() != 2) return false;
  // Comparing with '0' and '9' keeps out full-width digits, which QChar::isDigit would accept.
  for (QChar c : code)
    if (c.unicode() < '0' || c.unicode() > '9') return false;
  return true;
}

QString temporaryId(int n) { return QStringLiteral("新") + QString::number(n); }

int temporaryIdNumber(const QString& id) {
  if (!id.startsWith(QStringLiteral("新")) || id.size() < 2) return -1;
  const QString digits = id.mid(1);
  // toInt alone would also take a sign, as in "新-5"; a number too large for int passes here and
  // gives -1 below.
  for (QChar c : digits)
    if (c.unicode() < '0' || c.unicode() > '9') return -1;
  bool ok = false;
  const int n = digits.toInt(&ok);
  return ok ? n : -1;
}

QString heatSerial(int n) { return basic::Format(n, QStringLiteral("000")); }

QString firstRoundHeatNumber(int n, bool subEvent, bool pooled) {
  QString s = heatSerial(n);
  if (subEvent) s.prepend(QStringLiteral("QN"));
  if (pooled) s.append(QStringLiteral("SP"));
  return s;
}

bool isPooledHeat(const QString& heatNumber) { return heatNumber.contains(QStringLiteral("SP")); }

bool isSubEventHeat(const QString& heatNumber) { return heatNumber.contains(QStringLiteral("QN")); }

// Repeated additions lengthen the number: "12", "12b", "12bb".
QString handAddedHeatNumber(const QString& last) {
  if (last.isEmpty()) return QStringLiteral("1");
  return last + QLatin1Char('b');
}

QString importedHeatNumber(int sheetRow) { return QStringLiteral("新") + QString::number(sheetRow - 1); }

QString pooledSecondCopy(const QString& heatNumber) {
  const QString t = basic::Trim(heatNumber);
  // left() with a negative length returns the whole string, hence the floor at 0. The result
  // "003SS" no longer counts as pooled for isPooledHeat.
  return t.left(qMax(0, t.size() - 2)) + QStringLiteral("SS");
}

// 8 is still Lanes and 9 already Pooled; 0, negative values and anything above 24 give None.
HeatKind heatKindOf(int capacity) {
  if (capacity >= 1 && capacity <= 8) return HeatKind::Lanes;
  if (capacity >= 9 && capacity <= 24) return HeatKind::Pooled;
  return HeatKind::None;
}

bool isFinalRound(const QString& round) { return round == kRoundFinal; }

bool hasStationMarker(const QString& value) { return common::cannotTravel(value); }

}  // namespace chair
