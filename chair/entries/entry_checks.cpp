/*
 * Turns the rows into plans of questions and notices, and shows a plan to the user in a separate
 * step. Each check is one pass that only appends steps, so nothing is asked while the rows are
 * being read; runCheck() alone talks to the prompter. The checks on names, IDs and limits compare
 * a row with the run of equal keys just before it, so they hold only for rows sorted as the header
 * asks. The blank-name and catalogue checks judge each row by itself and work in any order.
 */
#include "chair/entries/entry_checks.h"

#include "chair/meet/codes.h"
#include "platform/text/basic.h"
#include "platform/text/text_hash.h"
#include "platform/ui/prompter.h"

namespace chair::entries {

namespace {
CheckStep question(QString text, int index) {
  return {CheckStep::Kind::Question, std::move(text), index};
}
CheckStep notice(QString text, int index) {
  return {CheckStep::Kind::Notice, std::move(text), index};
}
}  // namespace

// Notices never stop the run; a question does on any answer but Yes, and then the closing text is
// not shown.
CheckRun runCheck(const CheckPlan& plan) {
  CheckRun run;
  for (const CheckStep& s : plan.steps) {
    if (s.kind == CheckStep::Kind::Notice) {
      ui::prompter().message(s.text);
    } else if (ui::prompter().question(s.text) != ui::Answer::Yes) {
      run.stoppedAt = s.index;
      return run;
    }
  }
  if (plan.closing) ui::prompter().message(*plan.closing);
  run.completed = true;
  // A plan cut short by an empty value still counts as completed here. Its stop row is passed on,
  // so a caller must look at stoppedAt as well: -1 means that the walk reached the last row.
  run.stoppedAt = plan.stopIndex;
  return run;
}

CheckPlan sameNameCheck(const EntryView& rows) {
  CheckPlan plan;
  // Set before the walk, so it is also shown after the notice that ends the walk at a blank name.
  // blankNameCheck() and catalogueCheck() set theirs after the loop and end on the notice alone.
  plan.closing = QStringLiteral("除有提示外，未发现同名运动员！");
  QString runName, sex, unit, group, id;
  text::TextSet events;  // every event code of the run so far
  for (int i = 0; i < rows.size(); ++i) {
    const QString name = trimmed(rows.name(i));
    if (name.isEmpty()) {
      plan.steps.append(notice(QStringLiteral("运动员姓名不可为空！"), i));
      plan.stopIndex = i;
      return plan;
    }
    const QString rSex = trimmed(rows.sex(i)), rUnit = trimmed(rows.unit(i)),
                  rGroup = trimmed(rows.group(i)), rEvent = trimmed(rows.event(i)), rId = trimmed(rows.id(i));
    // runName starts empty and blank names have already returned, so the first row always opens a
    // run. The values kept here are those of the run's first row and stay until the name changes.
    if (name != runName) {
      runName = name;
      sex = rSex;
      unit = rUnit;
      group = rGroup;
      id = rId;
      // A fresh set after a long run, so clearing never walks its many buckets.
      if (events.bucket_count() > 64)
        events = text::TextSet{rEvent};
      else {
        events.clear();
        events.insert(rEvent);
      }
      continue;
    }
    // The tests from here on are independent, so one row can raise several questions. Each
    // compares with the run's first row, not the previous one: units X, Y, Y ask at the second and
    // at the third row. The text ends with this row's value followed by the first row's.
    if (rSex != sex)
      plan.steps.append(question(name + QStringLiteral(" 兼项中性别有异！继续检查吗？") + rSex + sex, i));
    if (rUnit != unit)
      plan.steps.append(
          question(name + QStringLiteral(" 警告：该运动员其单位不同于前！继续检查吗？") + rUnit + unit, i));
    if (rGroup != group)
      plan.steps.append(
          question(name + QStringLiteral(" 警告：该运动员其分组不同于前！继续检查吗？") + rGroup + group, i));
    // The set finds a repeat that is not adjacent: events 101, 205, 101 ask at the third row. Null
    // reads as empty text, so two rows without an event count as a repeat too.
    if (events.count(rEvent))
      plan.steps.append(
          question(name + QStringLiteral("  报名项目有重复！继续检查吗？") + rEvent + rEvent, i));
    else
      events.insert(rEvent);
    if (rId != id)
      plan.steps.append(
          question(name + QStringLiteral("  同名运动员ID有异！不纠正该ID并继续检查吗？") + rId + id, i));
  }
  return plan;
}

CheckPlan idCheck(const EntryView& rows) {
  CheckPlan plan;
  plan.closing = QStringLiteral("除有提示外，未发现不同的运动员，其运动员ID(运动员编码)相同！");
  QString remId, remName;
  for (int i = 0; i < rows.size(); ++i) {
    const Value& rId = rows.id(i);
    // Tested on the raw value, because trimmed() would turn Null into empty text and hide the
    // difference.
    if (!rId) {
      plan.steps.append(notice(QStringLiteral("运动员编码有空值!"), i));
      plan.stopIndex = i;
      return plan;
    }
    const QString id = trimmed(rId), name = trimmed(rows.name(i));
    // remName stays the first name seen with this ID. With names A, B, B under one ID, the second
    // and the third row each raise a question.
    if (id != remId) {
      remId = id;
      remName = name;
    } else if (name != remName) {
      plan.steps.append(
          question(remId + QStringLiteral(" 同ID运动员姓名有异！继续检查吗？") + name + remName, i));
    }
  }
  return plan;
}

CheckPlan blankNameCheck(const EntryView& rows) {
  CheckPlan plan;
  for (int i = 0; i < rows.size(); ++i) {
    if (trimmed(rows.name(i)).isEmpty()) {
      plan.steps.append(notice(QStringLiteral("运动员姓名不能为空！"), i));
      plan.stopIndex = i;
      return plan;
    }
  }
  plan.closing = QStringLiteral("已完成检查，除已提示外，未发现运动员姓名为空。");
  return plan;
}

namespace {
// What the check of one catalogue column reads and says.
struct CatalogueColumn {
  QStringList catalogue;
  Value (EntryView::*value)(int) const;
  QString missing, head, tail, closing;
};

// Gathers all that differs between the three columns, the getter included, so that
// catalogueCheck() needs a single loop. A question reads head, value, tail, and the blanks around
// the value belong to those two texts.
CatalogueColumn catalogueColumn(CatalogueField field, const VozerModule& m) {
  switch (field) {
    case CatalogueField::Unit:
      return {catalogueList(m.unitNames, m.unitCount), &EntryView::unit, QStringLiteral("单位栏内有空值!"),
              QStringLiteral("单位名称  "), QStringLiteral("  超出单位表范围！继续检查吗？"),
              QStringLiteral("已完成检查，除已提示外，未发现单位名称超出单位表范围。")};
    case CatalogueField::Event:
      return {catalogueList(m.eventCodes, m.eventCount), &EntryView::event, QStringLiteral("项目栏内有空值!"),
              QStringLiteral("项目  "), QStringLiteral("  超出项目表范围！继续检查吗？"),
              QStringLiteral("已完成检查，除已提示和全能子项目外，未发现项目码超出项目表范围。")};
    case CatalogueField::Group:
      return {catalogueList(m.groupCodes, m.groupCount), &EntryView::group, QStringLiteral("分组栏内有空值!"),
              QStringLiteral("分组  "), QStringLiteral("  超出分组表范围！继续检查吗？"),
              QStringLiteral("已完成检查，除已提示外，未发现组码超出分组表范围。")};
  }
  Q_UNREACHABLE();
  return {};
}
}  // namespace

CheckPlan catalogueCheck(const EntryView& rows, CatalogueField field,
                         const VozerModule& m) {
  const CatalogueColumn column = catalogueColumn(field, m);
  // A hash set built once, so the cost of a row does not grow with the length of the catalogue.
  const text::TextSet known(column.catalogue.begin(), column.catalogue.end());

  CheckPlan plan;
  for (int i = 0; i < rows.size(); ++i) {
    const Value v = (rows.*column.value)(i);
    // Only Null ends the walk, and then without the closing text. A value of blanks goes on as
    // empty text.
    if (!v) {
      plan.steps.append(notice(column.missing, i));
      plan.stopIndex = i;
      return plan;
    }
    const QString value = trimmed(v);
    // Sub-entry codes are passed over rather than looked up in the event table, which is why the
    // closing text for events makes an exception for them.
    if (field == CatalogueField::Event && isSubEntryCode(value)) continue;
    if (!known.count(value)) plan.steps.append(question(column.head + value + column.tail, i));
  }
  plan.closing = column.closing;
  return plan;
}

int limitOf(const QString& typed) {
  const double v = basic::Val(basic::Trim(typed));
  if (std::optional<std::int16_t> n = basic::CInt(v)) return *n;
  // CInt() gives nothing outside the 16-bit range, so the sign picks the bound: "40000" becomes
  // 32767 and "-40000" becomes -32768.
  return v < 0 ? -32768 : 32767;
}

QString entrantLimitQuestion(int m) {
  return QStringLiteral("将按照最大人数 ") + QString::number(m) +
         QStringLiteral(" 检查各项目分组，继续吗？");
}

CheckPlan eventCountCheck(const EntryView& rows, int n) {
  CheckPlan plan;
  std::optional<QString> athlete;
  int excess = 0;
  for (int i = 0; i < rows.size(); ++i) {
    if (!isCountedForLimits(rows.event(i))) continue;
    const QString name = trimmed(rows.name(i));
    // An unset athlete differs from every name, even an empty one, so the first counted row always
    // opens a run.
    if (name != athlete) {
      athlete = name;
      excess = 0;
      continue;
    }
    // The run's first row leaves excess at 0, so only further rows count. With n = 2, excess is 0,
    // 1, 2 for three rows and the fourth, at 3, asks; each row after it asks again.
    if (++excess > n)
      plan.steps.append(question(name + QStringLiteral("  兼项报名超过限制！继续检查吗？"), i));
  }
  plan.closing = kLimitsDone;
  return plan;
}

CheckPlan entrantCountCheck(const EntryView& rows, int m) {
  CheckPlan plan;
  // Event, group and unit are compared one by one: "A"+"BC" is not "AB"+"C".
  struct Key {
    QString event, group, unit;
    bool operator==(const Key&) const = default;
  };
  std::optional<Key> run;
  int first = -1, size = 0;
  // Judges a finished run, so an oversized one gives a single question, placed on its first row:
  // with m = 3, five equal rows ask once.
  auto judge = [&] {
    if (run && size > m)
      plan.steps.append(question(
          run->event + run->group + run->unit + QStringLiteral(" 报名人数超限！继续检查吗？"), first));
  };
  for (int i = 0; i < rows.size(); ++i) {
    Key k{trimmed(rows.event(i)), trimmed(rows.group(i)), trimmed(rows.unit(i))};
    if (run && *run == k) {
      ++size;
      continue;
    }
    // Must come before run, first and size are overwritten, as it reads all three.
    judge();
    run = std::move(k);
    first = i;
    size = 1;
  }
  // No later row closes the last run, so it is judged here. Without rows, run is still unset and
  // nothing is asked.
  judge();
  plan.closing = kEntrantsDone;
  return plan;
}

CheckPlan combinedEventCheck(const EntryView& rows) {
  CheckPlan plan;
  std::optional<QString> athlete;
  int first = -1, counted = 0;
  bool combined = false;
  // Waits for the end of the athlete's run because the combined event may be any of the rows. A
  // combined event with one other counted event gives 2 and asks; with only relays or sub-entries
  // beside it the count stays 1.
  auto judge = [&] {
    if (athlete && counted >= 2 && combined)
      plan.steps.append(question(*athlete + QStringLiteral(" 超限！继续吗？"), first));
  };
  for (int i = 0; i < rows.size(); ++i) {
    if (!isCountedForLimits(rows.event(i))) continue;
    const QString name = trimmed(rows.name(i));
    if (name != athlete) {
      judge();
      athlete = name;
      first = i;
      counted = 0;
      combined = false;
    }
    ++counted;
    if (isCombinedEvent(trimmed(rows.event(i)))) combined = true;
  }
  judge();
  plan.closing = kLimitsDone;
  return plan;
}

}  // namespace chair::entries
