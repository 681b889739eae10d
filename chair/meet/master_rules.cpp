/*
 * Checks the rows of the events, groups and units tables and rebuilds the 1-based catalogue lists
 * of VozerModule from them, returning messages for the caller to show. Counts and names are
 * replaced before the checks, so a stopped confirmation has already changed them. For events the
 * codes come first, then the capacities, then the combined events, and a stop leaves the later
 * stages undone. Unit names are expected to have gone through cleanUnitName beforehand.
 */
#include "chair/meet/master_rules.h"

#include "chair/meet/catalogue.h"
#include "chair/meet/codes.h"
#include "platform/text/basic.h"

namespace chair {

namespace {
// An invalid or Null value becomes empty text, so Null and blank codes meet the same blank test.
QString trimmedText(const QVariant& v) { return basic::Trim(v.toString()); }

// The first blank or repeated code, as the confirmations report it: codes are
// taken in order, each one's blank test before its comparison with the later ones.
bool firstCodeFault(const QStringList& codes, const QString& blankMessage,
                    const QString& repeatMessage, Confirmation& c) {
  // For "A", "A" and a blank code the repeat is reported, because the first code is compared with
  // the later ones before the third gets its blank test.
  for (int i = 0; i < codes.size(); ++i) {
    if (codes[i].isEmpty()) {
      c.messages << blankMessage;
      c.stopped = true;
      return true;
    }
    for (int j = i + 1; j < codes.size(); ++j) {
      if (codes[i] == codes[j]) {
        c.messages << repeatMessage + codes[i];
        c.stopped = true;
        return true;
      }
    }
  }
  return false;
}

// The score table is indexed by catalogue positions: once the codes or their
// order change, its points would go to other events or groups, so the scoring
// rules have to be confirmed again.
class ScoringPositionsWatch {
 public:
  // Copies the list as it stands, so the watch must be created before the confirmation touches the
  // codes. The member pointers let one class serve events and groups.
  ScoringPositionsWatch(VozerModule& m, QStringList VozerModule::*codes, int VozerModule::*count)
      : m_(m), codes_(codes), count_(count), before_(catalogueList(m.*codes, m.*count)) {}
  // Running in the destructor covers each return of the confirmation, including stops and the
  // empty table. Codes that end up the same leave ScoringConfirmed alone.
  ~ScoringPositionsWatch() {
    if (catalogueList(m_.*codes_, m_.*count_) != before_) m_.ScoringConfirmed = false;
  }

 private:
  VozerModule& m_;
  QStringList VozerModule::*codes_;
  int VozerModule::*count_;
  QStringList before_;
};
}  // namespace

// "项目3" and "项目12" give "项目13". Starting from 0 makes the first code of an empty table "项目1".
QString newEventCode(const QList<QVariant>& codes) {
  double largest = 0;
  for (const QVariant& code : codes) largest = qMax(largest, basic::Val(code.toString().mid(2)));
  return QStringLiteral("项目") + basic::CStr(largest + 1);
}

Confirmation confirmEventRows(const QList<EventRowValues>& rows, VozerModule& m) {
  const ScoringPositionsWatch watch(m, &VozerModule::eventCodes, &VozerModule::eventCount);
  Confirmation c;
  const int n = rows.size();
  m.eventCount = n;
  m.eventCodes = QStringList();
  m.eventCodes.resize(n + 1);
  // An empty table is told but is no fault, so `stopped` stays false.
  if (n == 0) {
    c.messages << QStringLiteral("提示：当前项目数为零！");
    return c;
  }
  QStringList codes;
  for (int i = 0; i < n; ++i) {
    codes << trimmedText(rows[i].code);
    m.eventCodes[i + 1] = codes.last();
  }
  if (firstCodeFault(codes, QStringLiteral("提示：尚有空白的项目码！"), QStringLiteral("提示:有同名项目!"), c))
    return c;

  // Capacities are gathered apart and handed over only when all of them could be read, so
  // HeatSizeList never holds a mixture of old and new values.
  QVector<int> sizes(n + 1, 0);
  for (int i = 0; i < n; ++i) {
    const std::optional<int> capacity = readHeatCapacity(rows[i].capacity);
    if (!capacity) {
      c.messages << unreadableCapacityMessage(rows[i].code, rows[i].capacity, QStringLiteral("请改正后再确定！"));
      c.stopped = true;
      return c;
    }
    sizes[i + 1] = *capacity;
  }
  m.HeatSizeList = sizes;

  int combined = 0;
  for (const QString& code : codes)
    if (isCombinedEvent(code)) ++combined;
  m.allRoundCount = combined;
  // One entry more than there are combined events, as position 0 is unused.
  m.AllRoundDef = QVector<AllRoundEntry>(combined + 1);

  // `k` counts combined events only: in "100米", "男子十项", "跳高", "女子五项" the second and fourth rows
  // become entries 1 and 2.
  int k = 0;
  for (int i = 0; i < n; ++i) {
    const QString& code = codes[i];
    const QString note = trimmedText(rows[i].note);
    if (isCombinedEvent(code)) {
      ++k;
      const int count = subEventCount(code);
      // A code such as "全项" ends in "项" but has no numeral before it, so its number of sub-events
      // cannot be told.
      if (count == 0) {
        c.messages << code + QStringLiteral("子项目数不在1到10合法范围内!");
        c.stopped = true;
        return c;
      }
      const NoteReading reading = readCombinedNote(note, count);
      m.AllRoundDef[k].name = code;
      m.AllRoundDef[k].subCount = count;
      m.AllRoundDef[k].subCodes = reading.subCodes;
      // Warnings do not stop the confirmation; the entry above keeps whatever slots could be read.
      for (NoteWarning w : reading.warnings) {
        if (w == NoteWarning::Format)
          c.messages << QStringLiteral("警示:全能项目 ") + code +
                            QStringLiteral(" 的备注栏格式不对,要求以一个%号开头,一个%号结尾,各单项间以一个%号相隔");
        else
          c.messages << QStringLiteral("警示:全能项目 ") + code + QStringLiteral(" 的备注栏格式不对,请检查全能项数!");
      }
    } else if (!note.isEmpty()) {
      c.messages << QStringLiteral("提示：") + code + QStringLiteral("非全能项目，其备注栏必须为空！");
    }
  }
  return c;
}

// The rows are confirmed in a scratch module, so codes, capacities and ScoringConfirmed of `m`
// stay untouched. The scratch module starts with the current combined events because a
// confirmation that ends early leaves them as they are, and defaults would otherwise be copied
// back over them.
void takeCombinedEvents(const QList<EventRowValues>& rows, VozerModule& m) {
  VozerModule confirmed;
  confirmed.allRoundCount = m.allRoundCount;
  confirmed.AllRoundDef = m.AllRoundDef;
  confirmEventRows(rows, confirmed);
  m.allRoundCount = confirmed.allRoundCount;
  m.AllRoundDef = confirmed.AllRoundDef;
}

QString eventsCloseQuestion(int count) {
  return QStringLiteral("系统已接受 ") + basic::Str(count) +
         QStringLiteral("个项目及其名称的设定，现在要关闭项目窗口吗？");
}

Confirmation confirmGroupRows(const QList<QVariant>& codes, VozerModule& m) {
  const ScoringPositionsWatch watch(m, &VozerModule::groupCodes, &VozerModule::groupCount);
  Confirmation c;
  const int n = codes.size();
  m.groupCount = n;
  m.groupCodes = QStringList();
  m.groupCodes.resize(n + 1);
  if (n == 0) {
    c.messages << QStringLiteral("提示：分组数为零！");
    return c;
  }
  QStringList trimmed;
  for (int i = 0; i < n; ++i) {
    trimmed << trimmedText(codes[i]);
    m.groupCodes[i + 1] = trimmed.last();
  }
  // The return value is not needed, as no step follows and `c` already carries the message and the
  // stop.
  firstCodeFault(trimmed, QStringLiteral("提示：尚有空白的组码！"), QStringLiteral("提示:有同名分组!"), c);
  return c;
}

QString groupsCloseQuestion(int count) {
  return QStringLiteral("系统已接受 ") + basic::Str(count) +
         QStringLiteral("个组码及其名称的设定，现在要关闭分组窗口吗？");
}

QVariant cleanUnitName(const QVariant& name) {
  if (name.isNull()) return name;
  QString s = name.toString();
  // Replacing comes before trimming so that a line break at either end goes too. Inside a name, a
  // carriage return with a line feed becomes two blanks.
  s.replace(QLatin1Char('\n'), QLatin1Char(' '));
  s.replace(QLatin1Char('\r'), QLatin1Char(' '));
  return basic::Trim(s);
}

bool needsEntryPassword(const QVariant& password) {
  return password.isNull() || trimmedText(password).isEmpty();
}

QVariant newEntryPassword(const QVariant& code, QRandomGenerator& rng) {
  // Only Null is turned away here; a blank code yields the six digits alone, while code "07"
  // yields eight characters.
  if (code.isNull()) return QVariant();
  QString digits;
  for (int i = 0; i < 6; ++i) digits += QChar(u'0' + rng.bounded(10));
  return trimmedText(code) + digits;
}

Confirmation confirmUnitRows(const QList<UnitRowValues>& rows, VozerModule& m) {
  Confirmation c;
  QStringList names, codes;
  for (const UnitRowValues& r : rows) {
    names << trimmedText(r.name);
    codes << trimmedText(r.code);
  }
  QStringList named;
  for (const QString& name : names)
    if (!name.isEmpty()) named << name;
  // Done before any check, so an empty table also empties the catalogue. Unnamed rows take no
  // position: when the second of three rows has no name, the third becomes unit 2.
  setUnitCatalogue(named, m);
  if (rows.isEmpty()) {
    c.messages << QStringLiteral("提示：单位数为零！");
    return c;
  }
  auto stop = [&c](const QString& text) {
    c.messages << text;
    c.stopped = true;
    return c;
  };
  // Each row is checked fully, its comparison with later rows included, before the next one: a
  // name shared by rows 1 and 3 is reported ahead of a bad code in row 2. Only the first fault is
  // told.
  for (int i = 0; i < rows.size(); ++i) {
    if (names[i].isEmpty()) return stop(QStringLiteral("提示：尚有空白的单位名称！"));
    if (!isValidUnitCode(codes[i]))
      return stop(QStringLiteral("提示:尚有代号 ") + codes[i] + QStringLiteral(" 不合法，要求输入两位数字代号。(0-9)"));
    for (int j = i + 1; j < rows.size(); ++j) {
      if (names[i] == names[j]) return stop(QStringLiteral("提示:有单位名称同名!") + names[i]);
      if (codes[i] == codes[j]) return stop(QStringLiteral("提示:有同名代号!") + codes[i]);
    }
  }
  return c;
}

QString unitsCloseQuestion(int count) {
  return QStringLiteral("系统已接受 ") + basic::Str(count) +
         QStringLiteral("个单位及其名称的设定，现在要关闭单位窗口吗？");
}

}  // namespace chair
