/*
 * Decides which rows of a compiled round go on, working on copies of the marks and storing
 * nothing. markQualifiers hands the rows to one rule, which reads its count boxes, checks that the
 * window's sort suits it and then changes marks in the copy. A refusal carries no marks, so the
 * caller must test ok() before using them. The rules by result and by heat place trust the order
 * of the rows they are given, while the top-up works out its own order through topUpOrder.
 */
#include "chair/qualification/qualifier_marking.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

#include "common/plain_number.h"
#include "platform/text/basic.h"

namespace chair::qualification {

using heats::isBlank;
using heats::trimmed;

namespace {

const QString kResultSort = QStringLiteral("成绩");
const QString kPlaceSort = QStringLiteral("小组名次");

const QString kPlaceCountTooLarge = QStringLiteral("小组录取名额大于8，超限！");
const QString kSortByResultFirst = QStringLiteral("须将当前汇总表按成绩排序后再录取！");
const QString kSortByPlaceFirst = QStringLiteral("须将当前汇总表按各小组排名次后再录取！");

// Each rule starts from the present marks, so a row it passes over keeps what it had, such as the
// "N" set by a compile.
QVector<Text> marksOf(const QVector<SummaryRow>& rows) {
  QVector<Text> marks;
  marks.reserve(rows.size());
  for (const SummaryRow& r : rows) marks.append(r.mark);
  return marks;
}

Marking refuse(const QString& text) { return {text, {}, {}}; }

// "0" and a blank place both mean the lane has no place: the place rule of
// the statistics table leaves a lane without a result blank.
bool isPlaced(const Text& place) {
  if (!place) return false;
  const QString p = trimmed(place);
  return !p.isEmpty() && p != QStringLiteral("0");
}

// Takes rows from the top and does not sort them itself. The sort text need only name the result
// column, so the direction chosen in the window decides whether small or large results win.
Marking byResult(const QVector<SummaryRow>& rows, const QString& countText, const QString& sortText) {
  const Count n = readCountBox(CountBox::ByResult, countText);
  if (!n.ok()) return refuse(n.refusal);
  if (!sortText.contains(kResultSort)) return refuse(kSortByResultFirst);
  Marking m{{}, marksOf(rows), {}};
  int marked = 0;
  // Rows without a result use up none of the N places. When N exceeds the number of results, every
  // row with a result is marked.
  for (int i = 0; i < rows.size() && marked < n.value; ++i) {
    if (!hasResult(rows[i].result)) continue;
    m.marks[i] = kQualified;
    ++marked;
  }
  return m;
}

// Counts rows within a heat, not place values: with K = 2, two rows both placed 1 fill the heat.
// The rows of a heat must stand together, because a change of heat number restarts the count.
Marking byPlace(const QVector<SummaryRow>& rows, const QString& countText, const QString& sortText) {
  const Count read = readCountBox(CountBox::ByPlace, countText);
  if (!read.ok()) return refuse(read.refusal);
  const double k = read.value;
  if (k > 8) return refuse(kPlaceCountTooLarge);
  if (!sortText.contains(kPlaceSort)) return refuse(kSortByPlaceFirst);
  Marking m{{}, marksOf(rows), {}};
  QString heat;
  int count = 0;
  for (int i = 0; i < rows.size(); ++i) {
    if (!isPlaced(rows[i].place)) continue;
    const QString number = trimmed(rows[i].heatNumber);
    if (number != heat) {
      heat = number;
      count = 1;
      // The first placed row of a heat needs no test against K, since readCountBox has already
      // refused anything below 1.
      m.marks[i] = kQualified;
    } else if (count < k) {
      ++count;
      m.marks[i] = kQualified;
    }
  }
  return m;
}

// Unlike byPlace, this compares the place value itself, so tied rows within K all qualify and the
// order of the rows does not matter to that step.
Marking byPlaceToppedUp(const QVector<SummaryRow>& rows, const MarkingCounts& counts, const QString& sortText,
                        const QVector<db::Bookmark>& stored) {
  const Count read = readCountBox(CountBox::ByPlace, counts.toppedPlace);
  if (!read.ok()) return refuse(read.refusal);
  const double k = read.value;
  if (k > 8) return refuse(kPlaceCountTooLarge);
  const Count b = readCountBox(CountBox::TopUp, counts.topUp);
  if (!b.ok()) return refuse(b.refusal);
  if (!sortText.contains(kPlaceSort)) return refuse(kSortByPlaceFirst);

  Marking m{{}, marksOf(rows), kTopUpSort};
  for (int i = 0; i < rows.size(); ++i) {
    const double place = basic::Val(trimmed(rows[i].place));
    if (place > 0 && place <= k) m.marks[i] = kQualified;
  }
  int added = 0;
  // The order is worked out after the place marks are set, which puts the "Y" rows in front, and
  // it is a finished list, so marking rows "Yb" inside the loop cannot disturb it. Rows already
  // "Y" and rows without a result are skipped without using up one of the B places.
  for (int i : topUpOrder(rows, m.marks, stored)) {
    if (added >= b.value) break;
    if (trimmed(m.marks[i]) == kQualified) continue;
    if (!hasResult(rows[i].result)) continue;
    m.marks[i] = kToppedUp;
    ++added;
  }
  return m;
}

}  // namespace

bool holdsQualifierMark(const QVector<SummaryRow>& rows) {
  return std::any_of(rows.begin(), rows.end(), [](const SummaryRow& r) { return r.mark == kQualified; });
}

// An empty lane compiled as "0" and masked to "00.00" reads as 0, so it does not count as a
// result.
bool hasResult(const Text& result) {
  if (isBlank(result)) return false;
  return common::readPlainNumber(*result).value_or(0.0) > 0;
}

Count readCountBox(CountBox box, const QString& text) {
  // Each box as its messages name it, and the most it can take.
  QString name;
  // Used only in the message. The upper limit of 8 for K is enforced by the two place rules, so
  // "9" passes readCountBox and is refused there.
  int most = 32767;
  switch (box) {
    case CountBox::ByResult:
      name = QStringLiteral("按成绩录取名额");
      break;
    case CountBox::ByPlace:
      name = QStringLiteral("小组录取名额");
      most = 8;
      break;
    case CountBox::TopUp:
      name = QStringLiteral("按成绩递补名额");
      break;
  }
  const QString typed = basic::Trim(text);
  if (typed.isEmpty()) return {name + QStringLiteral("栏不能为空！")};
  const double number = basic::Val(typed);
  // As N or B, "2.5" becomes 2, while "0.5" and "40000" both become 0 and are refused by the test
  // below.
  const double value = box == CountBox::ByPlace ? number : basic::CInt(number).value_or(0);
  if (value < 1)
    return {name + QStringLiteral("“") + typed + QStringLiteral("”不是有效的名额，录取未作任何改动！\n") +
            QStringLiteral("名额只填半角数字：1至") + QString::number(most) + QStringLiteral("之间的整数。")};
  return {{}, value};
}

Marking markQualifiers(Rule rule, const QVector<SummaryRow>& rows, const MarkingCounts& counts,
                       const QString& sortText, const QVector<db::Bookmark>& stored) {
  switch (rule) {
    case Rule::ByResult:
      return byResult(rows, counts.byResult, sortText);
    case Rule::ByPlace:
      return byPlace(rows, counts.byPlace, sortText);
    case Rule::ByPlaceToppedUp:
      return byPlaceToppedUp(rows, counts, sortText, stored);
    case Rule::ByHand:
      break;
  }
  return {{}, marksOf(rows), {}};
}

// Results are compared as text, so they follow number order only when written to the same width:
// "09.80" comes before "10.20", but "9.80" would come after it.
QVector<int> topUpOrder(const QVector<SummaryRow>& rows, const QVector<Text>& marks,
                        const QVector<db::Bookmark>& stored) {
  QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // Null before any text, as the table's sort has it.
  auto compare = [&](const Text& a, const Text& b) {
    // Null ranks lowest, so it comes last among the descending marks and first among the ascending
    // results.
    if (!a || !b) return a ? 1 : (b ? -1 : 0);
    return collator.compare(*a, *b);
  };
  QVector<int> order(rows.size());
  std::iota(order.begin(), order.end(), 0);
  // Sorting by bookmark first lets the second stable sort leave equal keys in stored order. A list
  // of another length, the empty default included, is ignored and equal keys stay in index order.
  if (stored.size() == rows.size())
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return stored[a] < stored[b]; });
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const int byMark = compare(marks[a], marks[b]);
    if (byMark != 0) return byMark > 0;
    return compare(rows[a].result, rows[b].result) < 0;
  });
  return order;
}

// An "N" is emptied too. Null and blank marks stay as they are, so storeMarks finds no change to
// write for them.
QVector<Text> clearedMarks(const QVector<SummaryRow>& rows) {
  QVector<Text> marks = marksOf(rows);
  for (Text& m : marks)
    if (!isBlank(m)) m = QStringLiteral("");
  return marks;
}

bool isQualifier(const Text& mark) { return mark && mark->contains(QLatin1Char('Y')); }

int qualifierCount(const QVector<SummaryRow>& rows) {
  return int(std::count_if(rows.begin(), rows.end(), [](const SummaryRow& r) { return isQualifier(r.mark); }));
}

QString handOverQuestion(const QString& event, const QString& group, const QString& round) {
  return QStringLiteral("确认已录取符合要求的选手了吗，这些有‘Y’录取符的运动员都是从 ") + event +
         QLatin1Char(' ') + group + QLatin1Char(' ') + round +
         QStringLiteral("项目组 编汇 获得且经过排序后刚刚录取的吗？");
}

QString qualifierCountLabel(int count) {
  return QStringLiteral("共有: ") + basic::Str(count) + QStringLiteral(" 名选手被录取。");
}

}  // namespace chair::qualification
