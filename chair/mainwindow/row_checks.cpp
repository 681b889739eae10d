/*
 * Checks heat rows of the statistics table against the entries and counts the finals of an event
 * and group. finalLookups() gathers the keys the finals will need, EntryIndex::load() counts the
 * entries under them, and checkHeatRow() asks the operator about athletes whose count is wrong.
 * checkAllFinals() runs this over the whole table and adds the report of duplicate finals from
 * FinalsCount. The counting and the looking up both build their text with key(), so they must keep
 * using the same form, and both load() calls have to come before the checks.
 */
#include "chair/mainwindow/row_checks.h"

#include <QSqlError>
#include <QSqlQuery>

#include "chair/mainwindow/heat_row.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"

namespace chair {

namespace {
// Ends each part of a key, so that the parts "ab", "c" and "a", "bc" give different keys.
const QChar kSep(0x1f);

QString folded(const QString& s) {
  QString out = s;
  for (QChar& c : out)
    if (c.unicode() >= 'A' && c.unicode() <= 'Z') c = QChar(c.unicode() + ('a' - 'A'));
  return out;
}

// Joins the parts, folding A-Z to a-z and closing each with kSep. As the last part is closed too,
// key({a, b}) + key({c}) equals key({a, b, c}), which EntryIndex::load() uses to extend a key in
// place.
QString key(std::initializer_list<QString> parts) {
  qsizetype size = 0;
  for (const QString& p : parts) size += p.size() + 1;
  QString k;
  k.reserve(size);
  for (const QString& p : parts) {
    const qsizetype at = k.size();
    k += p;
    for (qsizetype i = at; i < k.size(); ++i)
      if (const char16_t c = k.at(i).unicode(); c >= 'A' && c <= 'Z') k[i] = QChar(c + ('a' - 'A'));
    k += kSep;
  }
  return k;
}

// A column past the end of a short row reads as empty text.
QString cut(const QVariantList& row, int c) { return basic::Trim(c < row.size() ? row[c].toString() : QString()); }

QString laneNumber(int n) { return basic::Str(n); }
}  // namespace

bool EntryIndex::load(const QString& connString, QString* error, const QSet<QString>* looked) {
  byName_.clear();
  byUnit_.clear();
  byBib_.clear();
  db::Database d;
  if (!d.open(connString)) {
    *error = d.lastError();
    return false;
  }
  const QString sql = QStringLiteral("select 项目码, 组码, 姓名, 单位, ID from 运动员");
  // The rows are counted as they come, never held as a list: on a city's
  // meet the list alone costs as much as the counting.
  QSqlQuery q(d.connection());
  q.setForwardOnly(true);
  if (!q.prepare(sql) || !q.exec()) {
    // The failure is told as the database tells its failures.
    bool ok = false;
    // Run again through select() so that lastError() holds the reason; its rows and `ok` are not
    // used.
    d.select(sql, {}, &ok);
    *error = d.lastError();
    return false;
  }
  // Room for every entry at once: growing three tables of a city's entries
  // step by step moves every key again at each step.
  if (QSqlQuery n(d.connection()); !looked && n.exec(QStringLiteral("select count(*) from 运动员")) && n.next()) {
    const qsizetype rows = n.value(0).toLongLong();
    byName_.reserve(rows);
    byUnit_.reserve(rows);
    byBib_.reserve(rows);
  }
  // Each longer key extends the shorter one, built once per entry.
  QString k;
  while (q.next()) {
    const QVariant event = q.value(0), group = q.value(1), name = q.value(2);
    if (event.isNull() || group.isNull() || name.isNull()) continue;
    k = key({event.toString(), group.toString(), name.toString()});
    // An entry never looked up is not counted: on a city's meet the
    // finalists are a small part of its entries.
    if (looked && !looked->contains(k)) continue;
    // An entry with unit and bib is counted three times: under its name, under name and unit, and
    // under all three. One with a Null unit counts under its name alone, even when it has a bib.
    ++byName_[k];
    const QVariant unit = q.value(3);
    if (unit.isNull()) continue;
    k += key({unit.toString()});
    ++byUnit_[k];
    const QVariant bib = q.value(4);
    if (bib.isNull()) continue;
    k += key({bib.toString()});
    ++byBib_[k];
  }
  // A read that failed part-way counts no entry: a row check against fewer
  // entries would call entered athletes unknown.
  if (const QSqlError e = q.lastError(); e.isValid()) {
    byName_.clear();
    byUnit_.clear();
    byBib_.clear();
    *error = db::failureText(e.nativeErrorCode().toInt(), e.databaseText(), connString, d.handle(), sql);
    return false;
  }
  return true;
}

int EntryIndex::count(const QString& event, const QString& group, const QString& name) const {
  // value() gives 0 for a key that was not counted, so an athlete who is not entered and one left
  // out by `looked` cannot be told apart here.
  return byName_.value(key({event, group, name}));
}
int EntryIndex::count(const QString& event, const QString& group, const QString& name, const QString& unit) const {
  return byUnit_.value(key({event, group, name, unit}));
}
int EntryIndex::count(const QString& event, const QString& group, const QString& name, const QString& unit,
                      const QString& bib) const {
  return byBib_.value(key({event, group, name, unit, bib}));
}

bool checkHeatRow(const QVariantList& row, const EntryIndex& entries) {
  using namespace heatrow;
  ui::Prompter& p = ui::prompter();
  auto ask = [&p](const QString& text) { return p.question(text) == ui::Answer::Yes; };
  const QString heat = cut(row, kHeat), event = cut(row, kEvent), group = cut(row, kGroup);
  if (heat.isEmpty() || event.isEmpty() || group.isEmpty()) {
    p.message(QStringLiteral("小组序号 项目码 组码 三者都不能为空！"));
    return false;
  }
  int emptyLanes = 0;
  for (int n = 1; n <= kLanes; ++n) {
    if (cut(row, name(n)).isEmpty()) {
      ++emptyLanes;
      continue;
    }
    if (cut(row, place(n)).isEmpty())
      p.message(heat + QStringLiteral(" 小组的 名次") + laneNumber(n) + QStringLiteral(" 栏目不应为空！"));
  }
  // This and the missing place above are only told, and the check goes on. With eight lanes, seven
  // empty ones leave a single athlete.
  if (emptyLanes > 6) p.message(heat + QStringLiteral(" 小组  至少应有两名选手！"));
  for (int n = 1; n <= kLanes; ++n) {
    // Name, unit and bib must be all there or all empty: a count of 0 or 3 passes, 1 or 2 is asked
    // about.
    const int filled = int(!cut(row, name(n)).isEmpty()) + int(!cut(row, unit(n)).isEmpty()) +
                       int(!cut(row, bib(n)).isEmpty());
    if ((filled == 1 || filled == 2) &&
        !ask(QStringLiteral("第 ") + laneNumber(n) + QStringLiteral(" 道的 姓名 单位 编码 三者不全！继续检查吗？")))
      return false;
  }
  const QString invalid = QStringLiteral(" 在报名表内没有合法的数据！继续检查吗？");
  const QString pre = heat + QStringLiteral(" 小组 ");
  const int percent = event.indexOf(QLatin1Char('%'));
  for (int n = 1; n <= kLanes; ++n) {
    const QString nm = cut(row, name(n)), un = cut(row, unit(n)), id = cut(row, bib(n));
    // Each of the next counts takes one field more than the one before, so a name that is not
    // entered is asked about up to three times, unless a No ends the check.
    if (!nm.isEmpty() && entries.count(event, group, nm) == 0 && !ask(pre + nm + invalid)) return false;
    if (!nm.isEmpty() && !un.isEmpty() && entries.count(event, group, nm, un) == 0 && !ask(pre + nm + un + invalid))
      return false;
    if (!nm.isEmpty() && !un.isEmpty() && !id.isEmpty() && entries.count(event, group, nm, un, id) == 0 &&
        !ask(pre + nm + id + un + invalid))
      return false;
    // For an event such as "X%Y" the athlete must also be entered in "X", the text before the
    // sign, exactly once. Two identical entries are therefore asked about just like none.
    if (percent >= 0 && !nm.isEmpty() && entries.count(event.left(percent), group, nm, un, id) != 1 &&
        !ask(pre + nm + QStringLiteral(" 全能子项选手在报名表内没有合法的总项报名数据！继续检查吗？")))
      return false;
  }
  return true;
}

bool FinalsCount::load(const QString& connString, QString* error) {
  counts_.clear();
  db::Database d;
  if (!d.open(connString)) {
    *error = d.lastError();
    return false;
  }
  bool ok = false;
  const QList<QVariantList> rows = d.select(QStringLiteral("select 项目码, 组码, 属性 from 比赛进程"), {}, &ok);
  if (!ok) {
    *error = d.lastError();
    return false;
  }
  for (const QVariantList& r : rows) {
    // A Null event or group is left out here, and count() answers 0 for it, so such rows do not
    // add up to a duplicate final.
    if (r[0].isNull() || r[1].isNull() || r[2].isNull()) continue;
    if (folded(r[2].toString()) != QStringLiteral("决赛")) continue;
    ++counts_[key({r[0].toString(), r[1].toString()})];
  }
  return true;
}

int FinalsCount::count(const QVariant& event, const QVariant& group) const {
  if (event.isNull() || group.isNull()) return 0;
  return counts_.value(key({event.toString(), group.toString()}));
}

QSet<QString> finalLookups(const db::Recordset& table) {
  QSet<QString> out;
  for (int i = 0; i < table.recordCount(); ++i) {
    auto cutAt = [&](int c) { return basic::Trim(table.valueAt(i, c).toString()); };
    if (cutAt(heatrow::kRound) != QStringLiteral("决赛")) continue;
    const QString event = cutAt(heatrow::kEvent), group = cutAt(heatrow::kGroup);
    const qsizetype percent = event.indexOf(QLatin1Char('%'));
    for (int n = 1; n <= heatrow::kLanes; ++n) {
      const QString name = cutAt(heatrow::name(n));
      if (name.isEmpty()) continue;
      out.insert(key({event, group, name}));
      // checkHeatRow() looks up the whole event as well. Any lookup it makes by name needs its key
      // in this set, or load() skips the entry and an entered athlete is asked about as unknown.
      if (percent >= 0) out.insert(key({event.left(percent), group, name}));
    }
  }
  return out;
}

void checkAllFinals(db::Recordset& table, const EntryIndex& entries, const FinalsCount& finals) {
  for (int i = 0; i < table.recordCount(); ++i) {
    const QVariantList row = table.rowValues(i);
    // A No ends the check of this row only; the walk goes on with the next one.
    if (cut(row, heatrow::kRound) == QStringLiteral("决赛")) checkHeatRow(row, entries);
    // Not limited to final rows: an event and group with two finals and four other heats in the
    // table is reported six times.
    if (finals.count(row.value(heatrow::kEvent), row.value(heatrow::kGroup)) >= 2)
      ui::prompter().message(duplicateFinalsReport(row.value(heatrow::kEvent).toString(),
                                                   row.value(heatrow::kGroup).toString()));
  }
  table.moveLast();
  table.moveNext();
}

QString duplicateFinalsReport(const QString& event, const QString& group) {
  return event + QLatin1Char(' ') + group +
         QStringLiteral(" 组的决赛小组记录在统计表内多于1组，请进行处理后才能正确填写运动员成绩表。");
}

}  // namespace chair
