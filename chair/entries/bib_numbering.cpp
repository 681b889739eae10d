#include "chair/entries/bib_numbering.h"

#include "platform/text/basic.h"

namespace chair::entries {

namespace {
const QString kMale = QStringLiteral("男");
const QString kFemale = QStringLiteral("女");

void setIfChanged(std::optional<QString>& slot, const Value& stored, const QString& now) {
  if (!stored || *stored != now) slot = now;
}
}  // namespace

QString numberingRulePrompt() {
  return QStringLiteral("请选择下列编号规则，输入 1 或 2 ") + "\n\n" +
         QStringLiteral("1 规则1：5位数码——将表内所有运动员，按单位代号+各单位参赛选手序号来进行编码，"
                        "男生序号按奇数从1开始递增，女生序号按偶数从2起递增。") +
         "\n\n" +
         QStringLiteral("2 规则2：4位数码——将表内所有运动员，按单位代号+各单位参赛选手序号来进行编码。"
                        "不区分男女。");
}

std::optional<NumberingRule> numberingRuleOf(const std::optional<QString>& answer) {
  if (!answer) return std::nullopt;
  if (*answer == QLatin1String("1")) return NumberingRule::OddEven;
  if (*answer == QLatin1String("2")) return NumberingRule::Plain;
  return std::nullopt;
}

QString numberingCountsMessage(int unitCount, int groupCount, int eventCount) {
  return QStringLiteral("系统当前设定的 单位数是: ") + basic::Str(unitCount) +
         QStringLiteral("     运动员分组数是 : ") + basic::Str(groupCount) +
         QStringLiteral("     比赛项目数是:  ") + basic::Str(eventCount);
}

QString serialText(NumberingRule rule, int serial) {
  // As the format "000" or "00" gives a serial, which is never negative.
  return QString::number(serial).rightJustified(rule == NumberingRule::OddEven ? 3 : 2, u'0');
}

NumberingOutcome numberBibs(const EntryView& rows, NumberingRule rule,
                            const UnitCodeLookup& unitCode) {
  NumberingOutcome out;
  const bool oddEven = rule == NumberingRule::OddEven;
  const QString skipText = oddEven ? QStringLiteral("单位为空或者性别为空的行运动员将不能编码。")
                                   : QStringLiteral("单位为空或者姓名为空的行运动员将不能编码。");
  // No previous athlete or unit yet: the first numbered row opens a unit
  // whatever its name.
  std::optional<QString> prevName, prevUnit;
  int boys = 0, girls = 0, unitSerial = 0;
  int athleteSerial = 0;
  // The unit's code and the athlete's bib change only with the unit and the
  // athlete: worked out once each, not for every row.
  std::optional<QString> code;
  QString bib;
  // At most an edit a row: grown as it went, the list was moved again and
  // again, tens of megabytes on a city's entries, each time into memory
  // faulted in anew.
  out.edits.reserve(rows.size());
  for (int i = 0; i < rows.size(); ++i) {
    const Value& rName = rows.name(i);
    const Value& rUnit = rows.unit(i);
    const Value& rSex = rows.sex(i);
    const QString name = cleaned(rName);
    const QString unit = cleaned(rUnit);
    bool skip = unit.isEmpty() || name.isEmpty();
    QString sex;
    if (oddEven) {
      sex = cleaned(rSex);
      // A row that is neither plainly a boy's nor a girl's has no sex to
      // number by.
      skip = skip || !rSex || sex.contains(kMale) == sex.contains(kFemale);
    }
    if (skip) {
      out.messages.append(skipText);
      continue;
    }
    RowEdit edit;
    edit.index = i;
    setIfChanged(edit.name, rName, name);
    setIfChanged(edit.unit, rUnit, unit);
    if (oddEven) setIfChanged(edit.sex, rSex, sex);

    if (name != prevName) {
      if (unit != prevUnit) {
        prevUnit = unit;
        boys = girls = unitSerial = 0;
        code = unitCode(unit);
      }
      prevName = name;
      if (oddEven) {
        if (sex.contains(kMale)) {
          boys = boys == 0 ? 1 : boys + 2;
          athleteSerial = boys;
        } else {
          girls = girls == 0 ? 2 : girls + 2;
          athleteSerial = girls;
        }
      } else {
        athleteSerial = ++unitSerial;
      }
      if (code) bib = *code + serialText(rule, athleteSerial);
    }
    // A row that continues an athlete takes the athlete's bib, so one name
    // never carries two bibs.
    if (!code) {
      out.messages.append(*prevUnit +
                          QStringLiteral("  的单位代号尚未确定，请重新打开单位输入表进行输入！"));
      if (edit.name || edit.unit || edit.sex) out.edits.append(std::move(edit));
      out.stopped = true;
      break;
    }
    setIfChanged(edit.id, rows.id(i), bib);
    if (edit.id || edit.name || edit.unit || edit.sex) out.edits.append(std::move(edit));
  }
  return out;
}

CorrectionOutcome correctSameNameIds(const EntryView& rows) {
  CorrectionOutcome out;
  QString runName, runId;
  for (int i = 0; i < rows.size(); ++i) {
    const Value& rName = rows.name(i);
    const Value& rId = rows.id(i);
    if (!rName) {
      out.stopMessage = QStringLiteral("运动员姓名有空值!");
      out.stopIndex = i;
      return out;
    }
    if (!rId) {
      out.stopMessage = QStringLiteral("运动员编码有空值!");
      out.stopIndex = i;
      return out;
    }
    const QString name = trimmed(rName);
    const QString id = trimmed(rId);
    if (i == 0 || name != runName) {
      runName = name;
      runId = id;
    } else if (id != runId) {
      RowEdit e;
      e.index = i;
      e.id = runId;
      out.edits.append(e);
    }
  }
  return out;
}

}  // namespace chair::entries
