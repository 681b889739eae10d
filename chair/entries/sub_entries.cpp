/*
 * Works out the split and the merge of combined-event entries without changing a row: planSplit
 * returns rows to append, planMerge the indexes of the sub-entry rows. combinedCatalogueFault
 * checks the counts and sub-codes that planSplit indexes without checks of its own, so a split
 * should follow only an empty result from it.
 */
#include "chair/entries/sub_entries.h"

#include <QHash>
#include <QSet>

#include "chair/meet/catalogue.h"
#include "chair/meet/codes.h"
#include "platform/text/basic.h"

namespace chair::entries {

QString combinedCatalogueFault(const VozerModule& m) {
  if (m.allRoundCount == 0) return QStringLiteral("当前全能项目数为0!请检查项目表输入。");
  for (int k = 1; k <= m.allRoundCount && k < m.AllRoundDef.size(); ++k) {
    const AllRoundEntry& e = m.AllRoundDef[k];
    if (basic::Trim(e.name).isEmpty())
      return QStringLiteral("全能项目名不能为空！请检查项目表输入。");
    if (e.subCount <= 0 || e.subCount > 10)
      return QStringLiteral("全能项目的子项目数不能为0！请检查项目表输入。");
    for (int i = 1; i <= e.subCount; ++i) {
      if (i >= e.subCodes.size() || basic::Trim(e.subCodes[i]).isEmpty())
        return QStringLiteral("全能项目的子项目码不能为空！请检查项目表输入。");
    }
  }
  return QString();
}

QVector<EntryRow> planSplit(const EntryView& rows, const VozerModule& m) {
  // (name, combined code) pairs that already have sub-entries, from rows
  // present before the split and from those it adds.
  QSet<QString> split;
  // The separator keeps the two parts apart: without it "AB" with "C" and "A" with "BC" would give
  // the same key.
  auto key = [](const QString& name, const QString& combined) {
    return name + QChar(0x1F) + combined;
  };
  // This pass has to finish first, so that a sub-entry anywhere in the view stops its combined
  // entry from being split again.
  for (int i = 0; i < rows.size(); ++i) {
    const QString code = trimmed(rows.event(i));
    if (isSubEntryCode(code)) split.insert(key(trimmed(rows.name(i)), combinedOfSubEntry(code)));
  }
  QVector<EntryRow> added;
  for (int i = 0; i < rows.size(); ++i) {
    const QString code = trimmed(rows.event(i));
    if (!isCombinedEvent(code)) continue;
    const int k = allRoundIndex(code, m);
    if (k == 0) continue;
    const QString name = trimmed(rows.name(i));
    const QString done = key(name, code);
    if (split.contains(done)) continue;
    // Marking the pair now makes a second row with the same name and code add nothing.
    split.insert(done);
    const AllRoundEntry& e = m.AllRoundDef[k];
    for (int s = 1; s <= e.subCount; ++s) {
      added.append(makeEntry(trimmed(rows.id(i)), name, trimmed(rows.sex(i)), trimmed(rows.unit(i)),
                             trimmed(rows.group(i)), subEntryCode(code, e.subCodes[s])));
    }
  }
  return added;
}

QString splitDoneMessage(int allRoundCount) {
  return QStringLiteral("共完成 ") + basic::Str(allRoundCount) +
         QStringLiteral(" 个全能项目的子项报名！");
}

MergePlan planMerge(const EntryView& rows) {
  MergePlan plan;
  for (int i = 0; i < rows.size(); ++i) {
    const Value& event = rows.event(i);
    if (!event || !isSubEntryCode(*event)) continue;
    // Only the first row with points is kept; the scan still goes on to collect every sub-entry
    // row.
    if (plan.pointsRow < 0 && !trimmedCell(rows.qnPoints(i)).isEmpty()) plan.pointsRow = i;
    plan.subRows.append(i);
  }
  return plan;
}

QString mergeCountQuestion(int n) {
  return QStringLiteral("共有 ") + basic::Str(n) + QStringLiteral(" 行全能子项，都删除吗？");
}

}  // namespace chair::entries
