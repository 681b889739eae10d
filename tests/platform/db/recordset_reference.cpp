#include "recordset_reference.h"

#include <QAbstractItemModelTester>
#include <QCollator>
#include <QCoreApplication>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <unordered_map>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/db/recordset_model.h"
#include "test_env.h"

namespace dbcheck {

namespace {

using db::Bookmark;
using db::LockMode;
using db::Recordset;

// ---------------------------------------------------------------------------
// The table: an INTEGER PRIMARY KEY, a text, three numeric columns and one of
// no type. 值 refuses 13 (a CHECK), 名称 refuses 'BAD' (triggers on insert and
// update), a row whose 数 is 7 cannot be deleted (a trigger), nor can the
// row at kFar, which keeps every rowid the recordset is given far past the
// rows it holds.

constexpr int kCols = 6;
constexpr int kAlias = 0;
constexpr int kName = 1, kValue = 2, kNumber = 3;
const char* const kNames[kCols] = {"行号", "名称", "值", "数", "实", "任"};
const bool kNumeric[kCols] = {true, false, true, true, true, false};
constexpr qint64 kFar = qint64(1) << 40;

QString name(int c) { return QString::fromUtf8(kNames[c]); }
QString yesNo(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// What Qt's tester of item models reported while a ModelTesterReports lives.
QStringList& testerReports() {
  static QStringList reports;
  return reports;
}
QtMessageHandler passedOn = nullptr;
void takeTesterReports(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (context.category && qstrcmp(context.category, "qt.modeltest") == 0) {
    if (type != QtDebugMsg && type != QtInfoMsg && testerReports().size() < 5) testerReports() << message;
    return;
  }
  if (passedOn) passedOn(type, context, message);
}

QStringList schema(bool withDefault) {
  return {QStringLiteral("create table t (行号 INTEGER PRIMARY KEY, 名称 TEXT, 值 NUMERIC CHECK (值 <> 13), "
                         "数 INTEGER%1, 实 REAL, 任)")
              .arg(withDefault ? QStringLiteral(" DEFAULT 5") : QString()),
          "create trigger 拒收 before insert on t when new.名称 = 'BAD' begin select raise(abort, 'refused'); end",
          "create trigger 拒改 before update on t when new.名称 = 'BAD' begin select raise(abort, 'refused'); end",
          "create trigger 拒删 before delete on t when old.数 = 7 or old.行号 = 1099511627776 "
          "begin select raise(abort, 'refused'); end"};
}

// ---------------------------------------------------------------------------
// Values: every kind a caller hands in, each with how each column stores it
// (found by storing it, not by the recordset's rules).

struct PoolValue {
  QVariant value;
  QString label;
};

constexpr int kFamily = 5000;

const std::vector<PoolValue>& pool() {
  static const std::vector<PoolValue> values = [] {
    std::vector<PoolValue> p;
    const auto text = [&](const char* t) {
      p.push_back({QVariant(QString::fromUtf8(t)), QStringLiteral("\"%1\"").arg(QString::fromUtf8(t))});
    };
    p.push_back({QVariant(), "Null"});
    p.push_back({QVariant(QString()), "QString()"});
    for (const char* t : {"", "abc", "ABC", "Abc", "张三", "李四", "王五", "BAD", "bad", "9", " 9 ", "09", "10",
                          "9.5", "1e1", "13", "x'y", "7"})
      text(t);
    p.push_back({QVariant(9), "int 9"});
    p.push_back({QVariant(10), "int 10"});
    p.push_back({QVariant(13), "int 13"});
    p.push_back({QVariant(7), "int 7"});
    p.push_back({QVariant(qlonglong(3)), "qlonglong 3"});
    p.push_back({QVariant(qlonglong(-1)), "qlonglong -1"});
    p.push_back({QVariant(9.0), "double 9.0"});
    p.push_back({QVariant(9.5), "double 9.5"});
    p.push_back({QVariant(-0.0), "double -0.0"});
    p.push_back({QVariant(13.0), "double 13.0"});
    p.push_back({QVariant(true), "bool true"});
    p.push_back({QVariant(QByteArray("ab")), "QByteArray(\"ab\")"});
    p.push_back({QVariant(QByteArray()), "QByteArray()"});
    p.push_back({QVariant(5), "int 5"});  // 数's default
    // Many different texts alike in their first bytes, as numbered names are.
    for (int k = 0; k < kFamily; ++k) {
      const QString t = QStringLiteral("队员编号%1").arg(k, 5, 10, QLatin1Char('0'));
      p.push_back({QVariant(t), QStringLiteral("\"%1\"").arg(t)});
    }
    return p;
  }();
  return values;
}

// The values before the family of numbered texts.
int commonValues() { return int(pool().size()) - kFamily; }

int labelled(const char* label) {
  for (size_t i = 0; i < pool().size(); ++i)
    if (pool()[i].label == QLatin1String(label)) return int(i);
  qFatal("no value %s", label);
}

bool nullish(const QVariant& v) { return !v.isValid() || v.isNull(); }

bool isNumber(const QVariant& v) {
  const int id = v.metaType().id();
  return id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::Double;
}

// Null only where the table stores Null; a text's own null flag counts.
bool identical(const QVariant& a, const QVariant& b) {
  if (a.isValid() != b.isValid() || a.isNull() != b.isNull() || a.metaType() != b.metaType()) return false;
  if (a.isNull()) return true;
  if (a.metaType().id() == QMetaType::QString) {  // read in place: the check compares every cell after every step
    const QString& x = *static_cast<const QString*>(a.constData());
    const QString& y = *static_cast<const QString*>(b.constData());
    return x.isNull() == y.isNull() && x == y;
  }
  return a == b;
}

// Equal as stored values (a value put back is no change).
bool sameValue(const QVariant& a, const QVariant& b) {
  const bool an = nullish(a), bn = nullish(b);
  if (an || bn) return an == bn;
  return a.metaType() == b.metaType() && a == b;
}

QString show(const QVariant& v) {
  if (!v.isValid()) return QStringLiteral("Null");
  const QString type = QString::fromLatin1(v.metaType().name());
  if (v.isNull()) return QStringLiteral("null %1").arg(type);
  if (v.metaType().id() == QMetaType::QString) {
    const QString s = v.toString();
    return s.isNull() ? QStringLiteral("QString()") : QStringLiteral("\"%1\"").arg(s);
  }
  return QStringLiteral("%1 %2").arg(type, v.toString());
}

QString showRow(const QVariantList& values) {
  QStringList out;
  for (const QVariant& v : values) out << show(v);
  return out.join(QStringLiteral(" | "));
}

// stored[i][c]: pool value i as column c keeps it, read back through the Qt
// driver. A column of INTEGER affinity stands for 行号.
struct Forms {
  std::vector<std::array<QVariant, kCols>> stored;
  QVariant numberDefault;  // 数's default, as stored
};

const Forms& forms() {
  static const Forms f = [] {
    Forms out;
    const QString path = testenv::freshDir("recordset-forms") + "/forms.db";
    db::Database d;
    if (!d.open(path, db::Database::OpenMode::Create)) qFatal("forms: %s", qPrintable(d.lastError()));
    d.exec("create table s (c0 INTEGER, c1 TEXT, c2 NUMERIC, c3 INTEGER, c4 REAL, c5, c6 INTEGER DEFAULT 5)");
    if (!d.transaction()) qFatal("forms: %s", qPrintable(d.lastError()));
    for (const PoolValue& p : pool()) {
      if (!d.exec("insert into s (c0, c1, c2, c3, c4, c5) values (?, ?, ?, ?, ?, ?)",
                  {p.value, p.value, p.value, p.value, p.value, p.value}))
        qFatal("forms: %s", qPrintable(d.lastError()));
    }
    if (!d.commit()) qFatal("forms: %s", qPrintable(d.lastError()));
    QSqlQuery q(d.connection());
    q.setForwardOnly(true);
    q.exec("select * from s order by rowid");
    while (q.next()) {
      std::array<QVariant, kCols> row;
      for (int c = 0; c < kCols; ++c) row[size_t(c)] = q.value(c).isNull() ? QVariant() : q.value(c);
      out.stored.push_back(row);
      out.numberDefault = q.value(6);
    }
    q.finish();
    if (out.stored.size() != pool().size()) qFatal("forms: %d rows read", int(out.stored.size()));
    return out;
  }();
  return f;
}

QVariant stored(int value, int column) { return forms().stored[size_t(value)][size_t(column)]; }

// ---------------------------------------------------------------------------
// How values compare in filters and order in sorts, as the header puts it.

QString asciiFold(const QString& s) {
  QString r = s;
  for (QChar& ch : r)
    if (ch >= u'A' && ch <= u'Z') ch = QChar(ch.unicode() + 32);
  return r;
}

// asciiFold(a) == asciiFold(b), without making either: the check asks it
// of every row at every filter and find.
bool equalFolded(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  const auto fold = [](char16_t ch) { return ch >= u'A' && ch <= u'Z' ? char16_t(ch + 32) : ch; };
  for (qsizetype i = 0; i < a.size(); ++i)
    if (fold(a[i].unicode()) != fold(b[i].unicode())) return false;
  return true;
}

// A filter term or find value as it is looked for in column c: as the
// column would store it, except that a null text looks for empty text.
// A term may also be a value a row holds, as it holds it (a rowid, say):
// such a term is numbered below 0.
std::vector<QVariant>& heldTerms() {
  static std::vector<QVariant> held;
  return held;
}
int heldTerm(const QVariant& v) {
  heldTerms().push_back(v);
  return -int(heldTerms().size());
}
const QVariant& termGiven(int v) { return v < 0 ? heldTerms()[size_t(-1 - v)] : pool()[size_t(v)].value; }
QString termLabel(int v) { return v < 0 ? QStringLiteral("held %1").arg(show(termGiven(v))) : pool()[size_t(v)].label; }

QVariant termForm(int value, int column) {
  if (value < 0) return termGiven(value);
  const QVariant& raw = pool()[size_t(value)].value;
  if (raw.metaType().id() == QMetaType::QString && raw.toString().isNull()) return QVariant(QString(""));
  return stored(value, column);
}

// Text ignoring ASCII case; numbers as numbers; a blob byte for byte;
// Null matches nothing.
bool matchesTerm(const QVariant& field, const QVariant& term) {
  if (nullish(field) || nullish(term)) return false;
  const bool fn = isNumber(field), tn = isNumber(term);
  if (fn || tn) return fn && tn && field.toDouble() == term.toDouble();
  const int f = field.metaType().id(), t = term.metaType().id();
  if (f == QMetaType::QString && t == QMetaType::QString) return equalFolded(field.toString(), term.toString());
  if (f == QMetaType::QByteArray && t == QMetaType::QByteArray) return field.toByteArray() == term.toByteArray();
  return false;
}

// The pool's values v (but a null byte array) for which
// matchesTerm(held, termForm(v, c)) holds, in the pool's order: found by
// the one thing matchesTerm compares (the number, the text folded, the
// bytes) rather than by trying each of the pool's thousands of values.
const std::vector<int>& termsMatching(const QVariant& held, int c) {
  struct Index {
    std::map<double, std::vector<int>> numbers;
    QHash<QString, std::vector<int>> texts;
    QHash<QByteArray, std::vector<int>> bytes;
  };
  static const std::array<Index, kCols> byColumn = [] {
    std::array<Index, kCols> out;
    for (int c = 0; c < kCols; ++c) {
      Index& in = out[size_t(c)];
      for (int v = 0; v < int(pool().size()); ++v) {
        const QVariant& raw = pool()[size_t(v)].value;
        if (raw.metaType().id() == QMetaType::QByteArray && raw.toByteArray().isNull()) continue;
        const QVariant term = termForm(v, c);
        if (nullish(term)) continue;
        const int t = term.metaType().id();
        if (isNumber(term)) in.numbers[term.toDouble()].push_back(v);
        else if (t == QMetaType::QString) in.texts[asciiFold(term.toString())].push_back(v);
        else if (t == QMetaType::QByteArray) in.bytes[term.toByteArray()].push_back(v);
      }
    }
    return out;
  }();
  static const std::vector<int> none;
  if (nullish(held)) return none;
  const Index& in = byColumn[size_t(c)];
  const int f = held.metaType().id();
  if (isNumber(held)) {
    const auto it = in.numbers.find(held.toDouble());
    return it == in.numbers.end() ? none : it->second;
  }
  if (f == QMetaType::QString) {
    const auto it = in.texts.constFind(asciiFold(held.toString()));
    return it == in.texts.constEnd() ? none : *it;
  }
  if (f == QMetaType::QByteArray) {
    const auto it = in.bytes.constFind(held.toByteArray());
    return it == in.bytes.constEnd() ? none : *it;
  }
  return none;
}

// The place of each text the tables can hold in the Chinese collation,
// ASCII case ignored; equal texts share a place.
int textPlace(const QString& text) {
  static QHash<QString, int> places = [] {
    QStringList texts;
    for (const auto& row : forms().stored)
      for (const QVariant& v : row)
        if (!nullish(v)) texts << v.toString();
    texts.removeDuplicates();
    QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(texts.begin(), texts.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    QHash<QString, int> out;
    int place = 0;
    for (int i = 0; i < texts.size(); ++i) {
      if (i > 0 && collator.compare(texts[i - 1], texts[i]) != 0) ++place;
      out.insert(texts[i], place);
    }
    return out;
  }();
  const auto it = places.constFind(text);
  if (it == places.constEnd()) qFatal("no place for the text \"%s\"", qPrintable(text));
  return *it;
}

// The number a text begins with: blanks skipped, a sign, digits with one
// point at most; none reads as 0.
double leadingNumber(const QString& t) {
  int i = 0;
  while (i < t.size() && (t[i] == u' ' || t[i] == u'\t')) ++i;
  QString digits;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) digits += t[i++];
  bool any = false, point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= u'0' && t[i] <= u'9') {
      any = true;
      digits += t[i];
    } else if (t[i] == u'.' && !point) {
      point = true;
      digits += t[i];
    } else {
      break;
    }
  }
  return any ? digits.toDouble() : 0.0;
}

// A value's key in one sort key: Null first, then numbers (in a numeric
// column, or any value ordered by its number), then texts.
struct SortPlace {
  int cls;
  double number;
  int text;
};

SortPlace sortPlace(const QVariant& v, int column, bool byNumber) {
  if (nullish(v)) return {0, 0, 0};
  if (kNumeric[column] && isNumber(v)) return {1, v.toDouble(), 0};
  if (byNumber) return {1, isNumber(v) ? v.toDouble() : leadingNumber(v.toString()), 0};
  return {2, 0, textPlace(v.toString())};
}

int comparePlaces(const SortPlace& a, const SortPlace& b) {
  if (a.cls != b.cls) return a.cls < b.cls ? -1 : 1;
  if (a.cls == 1) return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
  if (a.cls == 2) return a.text < b.text ? -1 : (b.text < a.text ? 1 : 0);
  return 0;
}

int columnOf(const QString& field) {
  for (int c = 0; c < kCols; ++c)
    if (name(c) == field) return c;
  return -1;
}

// ---------------------------------------------------------------------------
// The reference model: rows in the order they were read or added, the view
// (the filter over live rows, then a stable sort), the current position, the
// pending changes, and the table as the recordset's connection sees it.

using Table = std::map<qint64, QVariantList>;

struct Row {
  enum State { Stored, Changed, New, Deleted, Gone };
  qint64 rowid = 0;      // none while new
  // Its bookmark: the rowid when above 0; a new row's as the recordset gave
  // it; any other the recordset's own, learnt when first seen (0 till then).
  qint64 mark = 0;
  QVariantList values;
  QVariantList before;   // the values when first changed since written
  State state = Stored;
  // Its place in the view's order: in the sort of the values held when the
  // view was last sorted; a row added since comes after them all.
  qint64 rank = 0;
};

constexpr qint64 kAddedSince = qint64(1) << 40;

// A value given to the recordset: its place in the pool.
struct Given {
  int column;
  int value;
};

class Model {
 public:
  LockMode mode = LockMode::Immediate;
  bool withDefault = false;
  std::vector<Row> rows;
  std::vector<int> view;
  int pos = 0;
  bool ghost = false;  // on a row just deleted, which sat before `pos`
  db::Filter filter;
  std::vector<int> filterValues;  // the pool value of each term
  db::Sort sort;
  Table table;
  std::optional<Table> committed;  // while a transaction is open: the table others see
  // Bookmark of a new row -> the rowid it was given, while that row is in
  // the copy: a row gone names nothing by it, even once its rowid is given
  // to another row.
  std::map<qint64, qint64> alias;
  std::map<qint64, qint64> markOfRowid;  // rowid of 0 or below -> its bookmark, once learnt
  int errors = 0;                  // errorOccurred() signals
  int resets = 0;                  // reset() signals: once for each rebuild the header lists
  std::vector<qint64> goneMarks;   // bookmarks of the rows last seen leaving the copy

  // ---- state ----
  bool live(int r) const { return rows[size_t(r)].state != Row::Deleted && rows[size_t(r)].state != Row::Gone; }
  bool isPending(int r) const {
    const Row::State s = rows[size_t(r)].state;
    return s == Row::Changed || s == Row::New || s == Row::Deleted;
  }
  int size() const { return int(view.size()); }
  int cur() const { return ghost || pos < 0 || pos >= size() ? -1 : view[size_t(pos)]; }
  int curPosition() const { return cur() < 0 ? -1 : pos; }
  qint64 curKey() const { return cur() < 0 ? 0 : rows[size_t(cur())].mark; }
  // The bookmark of the stored row `rowid`: itself above 0, else the one
  // learnt for it (0: not yet).
  qint64 markFor(qint64 rowid) const {
    if (rowid > 0) return rowid;
    const auto it = markOfRowid.find(rowid);
    return it == markOfRowid.end() ? 0 : it->second;
  }
  bool bof() const { return !ghost && (view.empty() || pos < 0); }
  bool eof() const { return !ghost && (view.empty() || pos >= size()); }
  int pendingCount() const {
    int n = 0;
    for (int r = 0; r < int(rows.size()); ++r) n += isPending(r) ? 1 : 0;
    return n;
  }
  int rowOfKey(qint64 bm) const {
    if (bm == 0) return -1;
    const auto a = alias.find(bm);
    for (int r = 0; r < int(rows.size()); ++r) {
      const Row& row = rows[size_t(r)];
      if (row.state == Row::Gone) continue;
      if (a != alias.end() ? row.state != Row::New && row.rowid == a->second : row.mark == bm) return r;
    }
    return -1;
  }
  int positionOfRow(int r) const {
    const auto it = std::find(view.begin(), view.end(), r);
    return it == view.end() ? -1 : int(it - view.begin());
  }
  int positionOf(qint64 bm) const {
    const int r = rowOfKey(bm);
    return r >= 0 && live(r) ? positionOfRow(r) : -1;
  }
  const Table& visibleTable() const { return committed ? *committed : table; }

  // ---- view ----
  bool matches(int r) const {
    for (int i = 0; i < filter.size(); ++i) {
      const int c = columnOf(filter[i].field);
      if (!matchesTerm(rows[size_t(r)].values[c], termForm(filterValues[size_t(i)], c))) return false;
    }
    return true;
  }
  // By the sort's keys; equal rows in the order they were read or added.
  void sortRows(std::vector<int>& v) const {
    std::vector<std::vector<SortPlace>> keys(rows.size());
    for (int r : v)
      for (const db::SortKey& k : sort) {
        const int c = columnOf(k.field);
        keys[size_t(r)].push_back(sortPlace(rows[size_t(r)].values[c], c, k.byNumber));
      }
    std::sort(v.begin(), v.end(), [&](int a, int b) {
      for (int s = 0; s < sort.size(); ++s) {
        int cmp = comparePlaces(keys[size_t(a)][size_t(s)], keys[size_t(b)][size_t(s)]);
        if (sort[s].descending) cmp = -cmp;
        if (cmp != 0) return cmp < 0;
      }
      return a < b;
    });
  }
  // The order of a sort: every row the copy holds, a deleted one too, takes
  // its place from the values it holds now.
  void rankRows() {
    if (sort.isEmpty()) {  // the order read or added in
      for (size_t r = 0; r < rows.size(); ++r) rows[r].rank = qint64(r);
      return;
    }
    std::vector<int> all;
    for (int r = 0; r < int(rows.size()); ++r)
      if (rows[size_t(r)].state != Row::Gone) all.push_back(r);
    sortRows(all);
    for (size_t i = 0; i < all.size(); ++i) rows[size_t(all[i])].rank = qint64(i);
  }
  void byRank(std::vector<int>& v) const {
    std::stable_sort(v.begin(), v.end(), [&](int a, int b) { return rows[size_t(a)].rank < rows[size_t(b)].rank; });
  }
  std::vector<int> built() {
    rankRows();
    std::vector<int> v;
    for (int r = 0; r < int(rows.size()); ++r)
      if (live(r) && matches(r)) v.push_back(r);
    byRank(v);
    return v;
  }
  // A row leaves the view as deleteCurrent() takes one out: the recordset
  // stays on it when it was current, and on the place it held otherwise.
  void takeOut(int r) {
    const int p = positionOfRow(r);
    if (p < 0) return;
    const bool wasCurrent = p == curPosition();
    view.erase(view.begin() + p);
    if (view.empty()) {
      pos = 0;
      ghost = false;
    } else if (wasCurrent) {
      ghost = true;
    } else if (p < pos) {
      --pos;
    }
  }
  // A new row written as `rowid`: a row of that rowid this copy still held
  // is gone from the table, with whatever was pending for it, and a
  // temporary bookmark that named it names nothing now.
  void rowidGivenAgain(int newRow, qint64 rowid) {
    for (int o = 0; o < int(rows.size()); ++o) {
      Row& old = rows[size_t(o)];
      if (o == newRow || old.state == Row::New || old.state == Row::Gone || old.rowid != rowid) continue;
      takeOut(o);
      gone(old);
    }
    std::erase_if(alias, [&](const auto& a) { return a.second == rowid; });
  }
  // A stored row leaves the copy: the temporary bookmark that followed it
  // to its rowid names nothing from now on.
  void gone(Row& row) {
    noteGone(row.mark);
    if (row.state != Row::New) std::erase_if(alias, [&](const auto& a) { return a.second == row.rowid; });
    row.state = Row::Gone;
    row.before.clear();
  }
  void noteGone(qint64 mark) {
    if (mark == 0) return;
    if (goneMarks.size() >= 32) goneMarks.erase(goneMarks.begin());
    goneMarks.push_back(mark);
  }
  void moveToKeyOrFirst(qint64 key) {
    const int r = rowOfKey(key);
    const int p = r >= 0 && live(r) ? positionOfRow(r) : -1;
    pos = p >= 0 ? p : 0;
    ghost = false;
  }

  // ---- the table ----
  static bool refused(const QVariantList& v) {
    return (v[kName].metaType().id() == QMetaType::QString && v[kName].toString() == QLatin1String("BAD")) ||
           (isNumber(v[kValue]) && v[kValue].toDouble() == 13);
  }
  static bool deleteRefused(qint64 key, const QVariantList& v) {
    return key == kFar || (isNumber(v[kNumber]) && v[kNumber].toDouble() == 7);
  }
  // An INSERT of a new row's values: a Null takes the column's default.
  bool insert(Table& t, QVariantList v, qint64* rowid) const {
    if (withDefault && nullish(v[kNumber])) v[kNumber] = forms().numberDefault;
    const qint64 id = t.empty() ? 1 : t.rbegin()->first + 1;
    v[kAlias] = QVariant(id);
    if (refused(v)) return false;
    t[id] = v;
    *rowid = id;
    return true;
  }
  // An UPDATE of some columns of one row; false when it is gone or refused.
  static bool update(Table& t, qint64 key, const std::vector<std::pair<int, QVariant>>& cols) {
    auto it = t.find(key);
    if (it == t.end()) return false;
    QVariantList v = it->second;
    for (const auto& [c, value] : cols) v[c] = value;
    if (refused(v)) return false;
    it->second = v;
    return true;
  }
  static bool remove(Table& t, qint64 key) {
    auto it = t.find(key);
    if (it == t.end()) return true;  // nothing to delete is no failure
    if (deleteRefused(key, it->second)) return false;
    t.erase(it);
    return true;
  }
  std::vector<std::pair<int, QVariant>> changedColumns(const Row& row) const {
    std::vector<std::pair<int, QVariant>> cols;
    for (int c = 0; c < kCols; ++c)
      if (!sameValue(row.before[c], row.values[c])) cols.emplace_back(c, row.values[c]);
    return cols;
  }
  void written(int r, qint64 rowid) {
    Row& row = rows[size_t(r)];
    if (row.state == Row::New) {
      rowidGivenAgain(r, rowid);
      alias[row.mark] = rowid;
      row.rowid = rowid;
      row.mark = markFor(rowid);
      row.values = table.at(rowid);
    }
    if (row.state == Row::Deleted) gone(row);
    row.state = row.state == Row::Gone ? Row::Gone : Row::Stored;
    row.before.clear();
  }

  // Immediate: one row written on its own.
  bool writeOne(int r) {
    Row& row = rows[size_t(r)];
    if (row.state == Row::New) {
      qint64 id = 0;
      if (!insert(table, row.values, &id)) return false;
      written(r, id);
      return true;
    }
    if (row.state == Row::Changed) {
      const auto cols = changedColumns(row);
      if (!cols.empty() && !update(table, row.rowid, cols)) return false;
      written(r, 0);
    }
    return true;
  }
  // Every pending row in one transaction, in the order the header gives
  // updateBatch(): the rows deleted, then those changed, then the new ones,
  // each kind in the order read or added. A change to a row the table no
  // longer holds fails it all; so a new row that takes that row's rowid
  // never gets the change.
  bool writePending() {
    Table t = table;
    std::vector<std::pair<int, qint64>> done;
    for (const Row::State pass : {Row::Deleted, Row::Changed, Row::New}) {
      for (int r = 0; r < int(rows.size()); ++r) {
        const Row& row = rows[size_t(r)];
        if (row.state != pass) continue;
        qint64 id = 0;
        if (pass == Row::Deleted && !remove(t, row.rowid)) return false;
        if (pass == Row::Changed) {
          const auto cols = changedColumns(row);
          if (!cols.empty() && !update(t, row.rowid, cols)) return false;
        }
        if (pass == Row::New && !insert(t, row.values, &id)) return false;
        done.emplace_back(r, id);
      }
    }
    table = std::move(t);
    for (const auto& [r, id] : done) written(r, id);
    return true;
  }
  void leaveRow() {
    if (mode != LockMode::Immediate) return;
    const int r = cur();
    if (r >= 0 && isPending(r) && !writeOne(r)) ++errors;
  }
  void dropPending() {
    for (Row& row : rows) {
      if (row.state == Row::New) row.state = Row::Gone;
      if ((row.state == Row::Changed || row.state == Row::Deleted) && !row.before.isEmpty()) row.values = row.before;
      if (row.state == Row::Changed || row.state == Row::Deleted) row.state = Row::Stored;
      row.before.clear();
    }
  }
  // The rows the table holds now; a row added here that it no longer holds
  // is gone.
  void readTable() {
    std::erase_if(alias, [&](const auto& a) { return !table.count(a.second); });
    for (const Row& row : rows)
      if (row.state == Row::New || (row.state != Row::Gone && !table.count(row.rowid))) noteGone(row.mark);
    rows.clear();
    for (const auto& [rowid, values] : table) rows.push_back(Row{rowid, markFor(rowid), values, {}, Row::Stored});
  }

  // ---- the operations, as the header tells them ----
  // Where the recordset stands. The view is a line of places: bof() is -1,
  // its rows 0..size()-1, eof() is size(). A deleted row sits between the
  // row before it and the row that followed it, whose place `pos` keeps.
  enum class At { BothEnds, Bof, Row, Deleted, Eof };
  At at() const {
    if (view.empty()) return At::BothEnds;
    if (ghost) return At::Deleted;
    if (pos < 0) return At::Bof;
    return pos >= size() ? At::Eof : At::Row;
  }
  // Every move but move(0) leaves the row it starts from, even to land on
  // it again, then goes to its place in the view as that write left it, and
  // stops at either end.
  template <class Place>
  bool goTo(Place place) {
    leaveRow();
    if (view.empty()) return false;
    pos = std::clamp(place(), -1, size());
    ghost = false;
    return cur() >= 0;
  }
  bool moveFirst() { return goTo([] { return 0; }); }
  bool moveLast() { return goTo([&] { return size() - 1; }); }
  // From a deleted row, move(1) is the row that followed it and move(-1)
  // the row before it; from anywhere else the count starts at its place.
  bool move(int offset) {
    switch (at()) {
      case At::BothEnds:
        return false;
      case At::Deleted:
        if (offset == 0) return false;
        return goTo([&] { return offset > 0 ? pos + offset - 1 : pos + offset; });
      case At::Bof:
        return offset != 0 && goTo([&] { return -1 + offset; });
      case At::Eof:
        return offset != 0 && goTo([&] { return size() + offset; });
      case At::Row:
        return offset == 0 || goTo([&] { return pos + offset; });
    }
    return false;
  }
  bool moveNext() { return move(1); }
  bool movePrevious() { return move(-1); }
  // The row at `p` becomes current, even where leaving the current row
  // moved it; when that write took it out, the recordset stays on the row
  // it left.
  bool setAbsolutePosition(int p) {
    if (p < 0 || p >= size()) return false;
    if (p == curPosition()) return true;
    const int target = view[size_t(p)];
    leaveRow();
    const int q = positionOfRow(target);
    if (q < 0) return false;
    pos = q;
    ghost = false;
    return true;
  }
  bool setBookmark(qint64 bm) {
    const int p = positionOf(bm);
    return p >= 0 && setAbsolutePosition(p);
  }
  bool setValue(int column, int value) {
    const int r = cur();
    if (r < 0 || column < 0 || column >= kCols || column == kAlias) return false;
    const QVariant v = stored(value, column);
    Row& row = rows[size_t(r)];
    if (sameValue(row.values[column], v)) return true;
    if (row.state == Row::Stored) {
      row.state = Row::Changed;
      row.before = row.values;
    }
    row.values[column] = v;
    return true;
  }
  void addNew(qint64 bookmark) {
    leaveRow();
    rows.push_back(Row{0, bookmark, QVariantList(kCols), {}, Row::New, kAddedSince + qint64(rows.size())});
    view.push_back(int(rows.size()) - 1);
    pos = size() - 1;
    ghost = false;
  }
  // The row goes: a new one at once, a stored one from the table at once
  // (Immediate) or when the batch is written.
  bool removeRow(int r) {
    Row& row = rows[size_t(r)];
    if (row.state == Row::New) {
      row.state = Row::Gone;
    } else if (mode == LockMode::Immediate) {
      if (!remove(table, row.rowid)) return false;
      gone(row);
    } else {
      if (row.state == Row::Stored) row.before = row.values;
      row.state = Row::Deleted;
    }
    return true;
  }
  // The deleted row leaves the view; the recordset stays on it, at the
  // place of the row that followed it, unless the view is left empty.
  bool deleteCurrent() {
    const int r = cur();
    if (r < 0 || !removeRow(r)) return false;
    view.erase(view.begin() + pos);
    standOnDeleted(pos);
    return true;
  }
  void standOnDeleted(int followerPlace) {
    ghost = !view.empty();
    pos = ghost ? followerPlace : 0;
  }
  int deleteRows(const std::vector<qint64>& marks) {
    int refusals = 0;
    std::set<int> removed;
    int last = -1;
    for (const qint64 bm : marks) {
      const int r = rowOfKey(bm);
      if (r < 0 || !live(r) || positionOfRow(r) < 0) continue;
      if (!removeRow(r)) {
        ++refusals;
        continue;
      }
      removed.insert(r);
      last = r;
    }
    if (last < 0) return refusals;
    // It stands on the last row deleted: the first row after it that stays
    // is the one moveNext() lands on.
    const auto lastAt = std::find(view.begin(), view.end(), last);
    std::vector<int> kept;
    for (int r : view)
      if (!removed.count(r)) kept.push_back(r);
    const int follower = int(std::count_if(view.begin(), lastAt, [&](int r) { return !removed.count(r); }));
    view = kept;
    standOnDeleted(follower);
    ++resets;
    return refusals;
  }
  bool update() {
    if (mode == LockMode::Batch) return true;
    for (int r = 0; r < int(rows.size()); ++r)
      if (isPending(r) && !writeOne(r)) return false;
    return true;
  }
  bool readyToWriteAtOnce() {
    if (mode == LockMode::Immediate && !update()) return false;
    return pendingCount() == 0;
  }
  bool writeValues(const std::vector<std::pair<qint64, Given>>& cells) {
    if (!readyToWriteAtOnce()) return false;
    ++resets;  // the view is rebuilt, written or not
    // Bookmarks of stored rows only; a new row's own is no stored row's.
    std::unordered_map<qint64, int> byMark, byRowid;
    for (int r = 0; r < int(rows.size()); ++r) {
      const Row& row = rows[size_t(r)];
      if (!live(r) || row.state == Row::New) continue;
      byRowid[row.rowid] = r;
      if (row.mark != 0) byMark[row.mark] = r;
    }
    std::map<int, std::map<int, int>> last;  // row -> column -> value, the last given
    for (const auto& [bm, g] : cells) {
      const auto a = alias.find(bm);
      const auto it = a != alias.end() ? byRowid.find(a->second) : byMark.find(bm);
      if (bm == 0 || it == (a != alias.end() ? byRowid.end() : byMark.end())) return false;
      if (g.column < 0 || g.column >= kCols || g.column == kAlias) return false;
      last[it->second][g.column] = g.value;
    }
    std::map<int, std::vector<std::pair<int, QVariant>>> changes;
    for (const auto& [r, cols] : last) {
      std::vector<std::pair<int, QVariant>> ch;
      for (const auto& [c, value] : cols) {
        const QVariant v = stored(value, c);
        if (sameValue(rows[size_t(r)].values[c], v)) continue;
        ch.emplace_back(c, v);
      }
      if (ch.empty()) continue;
      changes[r] = ch;
    }
    if (changes.empty()) return true;
    // Only the columns given and changed are written.
    Table t = table;
    for (const auto& [r, ch] : changes)
      if (!update(t, rows[size_t(r)].rowid, ch)) return false;
    table = std::move(t);
    for (const auto& [r, ch] : changes)
      for (const auto& [c, v] : ch) rows[size_t(r)].values[c] = v;
    return true;
  }
  bool addRows(const std::vector<std::vector<int>>& given) {
    if (!readyToWriteAtOnce()) return false;
    for (const auto& v : given) {
      if (v.size() > size_t(kCols)) return false;
      if (v.size() > size_t(kAlias) && !pool()[size_t(v[kAlias])].value.isNull()) return false;
    }
    if (given.empty()) return true;
    Table t = table;
    std::vector<qint64> ids;
    for (const auto& v : given) {
      QVariantList values(kCols);
      for (size_t c = 0; c < v.size(); ++c) values[int(c)] = stored(v[c], int(c));
      qint64 id = 0;
      if (!insert(t, values, &id)) return false;
      ids.push_back(id);
    }
    table = std::move(t);
    const int was = cur();
    for (const qint64 id : ids) {
      rows.push_back(Row{id, markFor(id), table.at(id), {}, Row::Stored});
      rowidGivenAgain(int(rows.size()) - 1, id);
    }
    view = built();
    const int p = was >= 0 && live(was) ? positionOfRow(was) : -1;
    pos = std::max(p, 0);
    ghost = false;
    ++resets;
    return true;
  }
  void cancelBatch() {
    if (pendingCount() == 0) return;
    const qint64 key = curKey();
    dropPending();
    view = built();
    moveToKeyOrFirst(key);
    ++resets;
  }
  void setFilter(const db::Filter& terms, const std::vector<int>& values) {
    leaveRow();
    filter = terms;
    filterValues = values;
    view = built();
    pos = 0;
    ghost = false;
    ++resets;
  }
  // The current row stays current, an end stays that end, and a deleted
  // row gives way to the first row.
  void setSort(const db::Sort& keys) {
    const At was = at();
    const int r = cur();
    sort = keys;
    rankRows();
    byRank(view);
    ghost = false;
    ++resets;
    switch (was) {
      case At::Row: pos = positionOfRow(r); break;
      case At::Bof: pos = -1; break;
      case At::Eof: pos = size(); break;
      case At::Deleted: pos = 0; break;
      case At::BothEnds: break;
    }
  }
  // The place each start searches from: the row that followed a deleted
  // row for Current and Next alike; nothing from eof().
  int findStart(db::FindStart start) const {
    if (start == db::FindStart::First) return 0;
    switch (at()) {
      case At::BothEnds: return 0;
      case At::Bof: return 0;
      case At::Eof: return size();
      case At::Deleted: return pos;
      case At::Row: return start == db::FindStart::Current ? pos : pos + 1;
    }
    return 0;
  }
  bool find(int column, int value, db::FindStart start) {
    leaveRow();
    int found = -1;
    for (int p = findStart(start); p < size() && found < 0; ++p)
      if (matchesTerm(rows[size_t(view[size_t(p)])].values[column], termForm(value, column))) found = p;
    pos = found >= 0 ? found : size();
    ghost = false;
    return found >= 0;
  }
  bool requery() {
    if (mode == LockMode::Immediate && !writePending()) return false;
    const qint64 key = curKey();
    readTable();
    view = built();
    moveToKeyOrFirst(key);
    ++resets;
    return true;
  }
  // Pending rows first as requery() does; then the rows of the view read
  // their stored values again, and those the table no longer holds leave
  // it. An end stays that end, and an empty view that rows come back to
  // stands at eof(); the current row stays current, and when it went, or on
  // a deleted row, the first row after it that stays becomes current, else
  // the last row.
  bool resync() {
    if (mode == LockMode::Immediate && !writePending()) return false;
    const At was = at();
    std::vector<int> onward;  // the current row and those after it; the follower's on a deleted row
    if (was == At::Row || was == At::Deleted) onward.assign(view.begin() + pos, view.end());
    std::vector<int> undeleted;  // Batch: deletes dropped, their rows back where the view's order puts them
    for (int r = 0; r < int(rows.size()); ++r)
      if (rows[size_t(r)].state == Row::Deleted) undeleted.push_back(r);
    dropPending();
    for (Row& row : rows) {
      if (row.state == Row::Gone) continue;
      const auto it = table.find(row.rowid);
      if (it == table.end()) gone(row);
      else row.values = it->second;
    }
    std::erase_if(view, [&](int r) { return !live(r); });
    for (const int r : undeleted) {
      if (!live(r) || !matches(r)) continue;
      const auto after = std::find_if(view.begin(), view.end(), [&](int o) { return rows[size_t(o)].rank > rows[size_t(r)].rank; });
      view.insert(after, r);
    }
    ghost = false;
    ++resets;
    switch (was) {
      case At::Bof: pos = -1; break;
      case At::Eof:
      case At::BothEnds: pos = size(); break;
      case At::Row:
      case At::Deleted: {
        const auto stays = std::find_if(onward.begin(), onward.end(), [&](int r) { return live(r); });
        pos = stays != onward.end() ? positionOfRow(*stays) : size() - 1;
        break;
      }
    }
    return true;
  }
  // close() and open(): a rebuild each.
  void reopen() {
    if (mode == LockMode::Immediate && pendingCount() > 0 && !writePending()) ++errors;
    resets += 2;
    alias.clear();
    markOfRowid.clear();
    readTable();
    filter.clear();
    filterValues.clear();
    sort.clear();
    view = built();
    pos = 0;
    ghost = false;
  }
};

// ---------------------------------------------------------------------------
// One run: a table, a recordset on it, a model of both, and the operations.

class Run {
 public:
  explicit Run(quint64 seed) : seed_(seed), rng_(seed * 0x9E3779B97F4A7C15ull + 1) {}

  std::optional<Divergence> go();

 private:
  int pick(int n) { return n <= 0 ? 0 : int(rng_() % quint64(n)); }
  int between(int lo, int hi) { return lo + pick(hi - lo + 1); }
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

  // Mostly one of the common values; now and then a numbered text.
  int anyValue() { return chance(0.05) ? commonValues() + pick(kFamily) : pick(commonValues()); }
  // A value column c stores without refusing it.
  int acceptedValue(int c) {
    for (;;) {
      const int v = anyValue();
      QVariantList row(kCols);
      row[c] = stored(v, c);
      if (!Model::refused(row)) return v;
    }
  }
  // A row to take a term's value from: of the view or of all rows.
  int someRow() {
    // Now and then the row added last: a new row is looked up once written.
    for (int r = int(m_.rows.size()) - 1; r >= 0 && chance(0.15); r = -1)
      if (m_.live(r)) return r;
    if (!m_.view.empty() && chance(0.5)) return m_.view[size_t(pick(m_.size()))];
    std::vector<int> live;
    for (int r = 0; r < int(m_.rows.size()); ++r)
      if (m_.live(r)) live.push_back(r);
    return live.empty() ? -1 : live[size_t(pick(int(live.size())))];
  }
  // A value for a filter term or a find in column c: any but a null byte
  // array, mostly one that row r holds there.
  int termValue(int c, int r) {
    const auto allowed = [](int v) {
      const QVariant& raw = pool()[size_t(v)].value;
      return raw.metaType().id() != QMetaType::QByteArray || !raw.toByteArray().isNull();
    };
    if (c == kNumber && m_.withDefault && chance(0.25)) return labelled("int 5");
    if (r >= 0 && !nullish(m_.rows[size_t(r)].values[c]) && chance(c == kAlias ? 0.6 : 0.1))
      return heldTerm(m_.rows[size_t(r)].values[c]);
    if (r >= 0 && chance(0.75)) {
      const std::vector<int>& matching = termsMatching(m_.rows[size_t(r)].values[c], c);
      if (!matching.empty()) return matching[size_t(pick(int(matching.size())))];
    }
    for (;;) {
      const int v = anyValue();
      if (allowed(v)) return v;
    }
  }
  int writableColumn() { return between(1, kCols - 1); }
  // A value the table refuses in column 名称 or 值.
  Given refusedValue() {
    for (;;) {
      const int c = chance(0.5) ? kName : kValue;
      const int v = anyValue();
      QVariantList row(kCols);
      row[c] = stored(v, c);
      if (Model::refused(row)) return {c, v};
    }
  }
  // A value the table stores as Null.
  int nullValue() {
    for (;;) {
      const int v = anyValue();
      if (nullish(stored(v, kName))) return v;
    }
  }
  // Mostly a column of the last filter or find: an index built for it and
  // changes to its values since are what a later filter must see through.
  int termColumn() { return lastTermColumn_ >= 0 && chance(0.5) ? lastTermColumn_ : pick(kCols); }
  qint64 anyBookmark() {
    if (!m_.view.empty() && chance(0.7)) return m_.rows[size_t(m_.view[size_t(pick(m_.size()))])].mark;
    if (!tempMarks_.empty() && chance(0.2)) return tempMarks_[size_t(pick(int(tempMarks_.size())))];
    if (!marks_.empty() && chance(0.85)) return marks_[size_t(pick(int(marks_.size())))];
    const qint64 odd[] = {0, 999999999999, -424242, kFar + 987654};
    return odd[pick(4)];
  }
  void noteMark(qint64 bm) {
    if (bm != 0 && marks_.size() < 4000) marks_.push_back(bm);
  }
  // Row r takes the bookmark `mark` the recordset gave it: no other row's,
  // nor a new row's that became another row.
  QString claimMark(int r, qint64 mark) {
    Row& row = m_.rows[size_t(r)];
    for (int o = 0; o < int(m_.rows.size()); ++o)
      if (o != r && m_.rows[size_t(o)].state != Row::Gone && m_.rows[size_t(o)].mark == mark)
        return QStringLiteral("bookmark %1 of rowid %2 is another row's").arg(mark).arg(row.rowid);
    const auto a = m_.alias.find(mark);
    if (a != m_.alias.end() && (row.state == Row::New || a->second != row.rowid))
      return QStringLiteral("bookmark %1 of rowid %2 was a new row's that became rowid %3").arg(mark).arg(row.rowid).arg(a->second);
    row.mark = mark;
    if (row.state != Row::New) m_.markOfRowid[row.rowid] = mark;
    else if (tempMarks_.size() < 64) tempMarks_.push_back(mark);
    noteMark(mark);
    return {};
  }

  bool makeTable();
  QString compare();
  QString compareReadOnly();
  QString step(QString& operation);
  QString externalWrite(QString& operation, std::optional<qint64> row = std::nullopt, int column = -1);
  QString externalUpdateOfPending(QString& operation);
  QString editDown(QString& operation);
  QString refilter(QString& operation);
  QString freedRowid(QString& operation);
  QString goneRowsRowid(QString& operation);

  quint64 seed_;
  std::mt19937_64 rng_;
  // The table's folder in memory where the system has one: every write of
  // Immediate mode is a commit, and on a busy machine each one's wait for
  // the disk, not the check, took most of a seed's time.
  std::unique_ptr<QTemporaryDir> memoryDir_;
  QString path_;
  Model m_;
  Recordset rs_;
  db::Database outside_;  // the table as another window sees it
  // The table's rows as outside_ read them last, in rowid order, and what
  // told then whether the file had been written: PRAGMA data_version (a
  // commit of another connection) and total_changes() (a write of
  // outside_'s own).
  bool readStored();
  std::vector<QVariantList> stored_;
  std::optional<std::pair<qint64, qint64>> storedAt_;
  int signalled_ = 0;
  // What a grid bound to the recordset shows, kept across the steps and
  // moved only by the signals: the values it read when it was told to.
  struct Grid {
    std::vector<QVariantList> rows;
    int current = -1;
    QString fault;       // the first signal that broke the order of signals
    enum { None, Append, Remove, Reset } about = None;
    int aboutAt = -1;
    bool owed = false;   // a reset, not yet followed by its currentChanged
    int resets = 0;
  } grid_;
  void watchSignals();
  QString gridAgrees() const;
  // The grid model every window uses, over the same recordset, under Qt's
  // own tester of item models; what the tester found, in its words.
  std::unique_ptr<db::RecordsetModel> gridModel_;
  std::unique_ptr<QAbstractItemModelTester> modelTester_;
  QString modelAgrees();
  // What a view shows that reads the grid model's cells only when the
  // model's signals name them: all of them at a reset, a row's when it
  // comes, and those in each dataChanged() range. A value changed outside
  // every range named leaves it showing the old one.
  std::vector<QVariantList> told_;
  void watchModel();
  QString toldAgrees() const;
  // The tester walks every cell at each row that comes or goes: it watches
  // the grid model while the view is small, as most seeds' views are.
  void testModelWhileSmall() {
    const bool small = m_.size() <= 600;
    if (small && !modelTester_)
      modelTester_ = std::make_unique<QAbstractItemModelTester>(gridModel_.get(),
                                                                QAbstractItemModelTester::FailureReportingMode::Warning);
    else if (!small)
      modelTester_.reset();
  }
  // The grid model shown in a table view, whose current cell and selection
  // a person moves between the steps: by clicks on cells and on the record
  // selectors, arrows, Shift+Space and Ctrl+Space, edits of cells. After
  // every step the view's current row is where the recordset stands, its
  // selector alone marked, the rows selected whole are those picked, in the
  // order picked, and the columns are laid out as set.
  std::unique_ptr<QTableView> view_;
  std::vector<qint64> picked_;  // rows selected whole, in the order picked
  std::array<QString, kCols> captions_;
  std::array<bool, kCols> hidden_{};
  std::array<int, kCols> widths_{-1, -1, -1, -1, -1, -1};
  std::vector<int> editable_;  // the columns editable, all when empty
  bool readOnly_ = false;
  bool editable(int c) const {
    return !readOnly_ && c != kAlias && (editable_.empty() || std::count(editable_.begin(), editable_.end(), c) > 0);
  }
  int removals_ = 0;  // rows taken out of the view since the recordset was opened
  void showGrid();
  QString gridStep(QString& operation);
  void clickCell(int p, QString& operation);
  QString viewAgrees();
  QObject watching_;  // the grid's connections end before the recordset goes
  int rowCount_ = 0;
  bool far_ = false;  // the table holds the row at kFar; others may delete rows below it
  int transactionLeft_ = 0;  // steps until an open transaction ends
  enum class Layout { Random, SplitKeys, LowRowids, ManyTexts } layout_ = Layout::Random;
  int lastTermColumn_ = -1;
  std::vector<qint64> marks_;
  size_t markTurn_ = 0;
  std::vector<qint64> tempMarks_;  // new rows' bookmarks, as the recordset gave them
  std::vector<int> wideSet_;  // four or five of the writable columns
};

// A grid learns of changes only through the signals: rows appended and
// removed one at a time, each announced before it happens; a cell's new
// value; a rebuild, after which it reads the rows and the current position
// afresh; and the current position, which it otherwise keeps as a number.
void Run::watchSignals() {
  const auto fault = [this](const QString& what) {
    if (grid_.fault.isEmpty()) grid_.fault = what;
  };
  if (qEnvironmentVariableIsSet("MEET_RECORDSET_CHECK_TRACE")) {
    const auto say = [](const char* what) { return [what](auto... a) { qInfo("  signal %s%s", what, qPrintable(((QStringLiteral(" %1").arg(a)) + ... + QString()))); }; };
    QObject::connect(&rs_, &Recordset::aboutToReset, &watching_, say("aboutToReset"));
    QObject::connect(&rs_, &Recordset::reset, &watching_, say("reset"));
    QObject::connect(&rs_, &Recordset::rowAboutToBeAppended, &watching_, say("rowAboutToBeAppended"));
    QObject::connect(&rs_, &Recordset::rowAppended, &watching_, say("rowAppended"));
    QObject::connect(&rs_, &Recordset::rowAboutToBeRemoved, &watching_, say("rowAboutToBeRemoved"));
    QObject::connect(&rs_, &Recordset::rowRemoved, &watching_, say("rowRemoved"));
    QObject::connect(&rs_, &Recordset::valueChanged, &watching_, say("valueChanged"));
    QObject::connect(&rs_, &Recordset::currentChanged, &watching_, say("currentChanged"));
  }
  // A change told while another is announced and not yet made, or while
  // the currentChanged owed after a reset is not yet sent.
  const auto inTurn = [this, fault](const QString& what) {
    if (grid_.about != Grid::None) fault(what + QStringLiteral(" before the change announced was made"));
    if (grid_.owed) fault(what + QStringLiteral(" after a reset, before its currentChanged"));
  };
  const auto announce = [this, fault, inTurn](decltype(Grid::about) kind, int p, const char* what) {
    inTurn(QStringLiteral("%1(%2)").arg(what).arg(p));
    const int n = int(grid_.rows.size());
    if (rs_.recordCount() != n)
      fault(QStringLiteral("%1(%2) with %3 rows in the view, the grid shows %4").arg(what).arg(p).arg(rs_.recordCount()).arg(n));
    if (p < 0 || p > n - (kind == Grid::Remove ? 1 : 0))
      fault(QStringLiteral("%1(%2) outside the %3 rows the grid shows").arg(what).arg(p).arg(n));
    grid_.about = kind;
    grid_.aboutAt = p;
  };
  const auto done = [this, fault](decltype(Grid::about) kind, int p, const char* what, int change) {
    if (grid_.about != kind || grid_.aboutAt != p) fault(QStringLiteral("%1(%2) not announced").arg(what).arg(p));
    grid_.about = Grid::None;
    const int n = int(grid_.rows.size());
    if (rs_.recordCount() != n + change)
      fault(QStringLiteral("%1(%2): %3 rows in the view, the grid shows %4").arg(what).arg(p).arg(rs_.recordCount()).arg(n + change));
    return p >= 0 && p <= n - (change < 0 ? 1 : 0) && p < rs_.recordCount() + (change < 0 ? 1 : 0);
  };
  QObject::connect(&rs_, &Recordset::aboutToReset, &watching_, [this, inTurn] {
    inTurn(QStringLiteral("aboutToReset"));
    grid_.about = Grid::Reset;
  });
  QObject::connect(&rs_, &Recordset::reset, &watching_, [this, fault] {
    if (grid_.about != Grid::Reset) fault(QStringLiteral("reset not announced"));
    grid_.about = Grid::None;
    ++grid_.resets;
    grid_.rows.clear();
    for (int p = 0; p < rs_.recordCount(); ++p) grid_.rows.push_back(rs_.rowValues(p));
    grid_.current = rs_.absolutePosition();
    grid_.owed = true;
  });
  QObject::connect(&rs_, &Recordset::rowAboutToBeAppended, &watching_,
                   [announce](int p) { announce(Grid::Append, p, "rowAboutToBeAppended"); });
  QObject::connect(&rs_, &Recordset::rowAppended, &watching_, [this, done](int p) {
    if (done(Grid::Append, p, "rowAppended", 1)) grid_.rows.insert(grid_.rows.begin() + p, rs_.rowValues(p));
  });
  QObject::connect(&rs_, &Recordset::rowAboutToBeRemoved, &watching_,
                   [announce](int p) { announce(Grid::Remove, p, "rowAboutToBeRemoved"); });
  QObject::connect(&rs_, &Recordset::rowRemoved, &watching_, [this, done](int p) {
    if (done(Grid::Remove, p, "rowRemoved", -1)) grid_.rows.erase(grid_.rows.begin() + p);
  });
  // The grid reads the value when told: one told before it changes leaves
  // the old value shown.
  QObject::connect(&rs_, &Recordset::valueChanged, &watching_, [this, fault, inTurn](int p, int c) {
    inTurn(QStringLiteral("valueChanged(%1, %2)").arg(p).arg(c));
    if (p < 0 || p >= int(grid_.rows.size()) || c < 0 || c >= kCols || p >= rs_.recordCount())
      fault(QStringLiteral("valueChanged(%1, %2) outside the %3 rows the grid shows").arg(p).arg(c).arg(grid_.rows.size()));
    else
      grid_.rows[size_t(p)][c] = rs_.valueAt(p, c);
  });
  // Told once after each reset, and otherwise only of a position that changed.
  QObject::connect(&rs_, &Recordset::currentChanged, &watching_, [this, fault](int p) {
    if (grid_.about != Grid::None) fault(QStringLiteral("currentChanged(%1) before the change announced was made").arg(p));
    if (p != rs_.absolutePosition())
      fault(QStringLiteral("currentChanged(%1) while the recordset stands at %2").arg(p).arg(rs_.absolutePosition()));
    if (grid_.owed) grid_.owed = false;
    else if (p == grid_.current) fault(QStringLiteral("currentChanged(%1) where the grid already stands").arg(p));
    grid_.current = p;
  });
}

// After the step the grid, moved by the signals alone since the recordset
// was opened, shows the view: every row and value, the current row where
// the recordset stands, and as many rebuilds as the steps called for.
QString Run::gridAgrees() const {
  if (!grid_.fault.isEmpty()) return QStringLiteral("signals: ") + grid_.fault;
  if (grid_.about != Grid::None) return QStringLiteral("signals: a change announced and never made");
  if (grid_.owed) return QStringLiteral("signals: a reset with no currentChanged after it");
  if (int(grid_.rows.size()) != m_.size())
    return QStringLiteral("signals leave the grid with %1 rows, the view has %2").arg(grid_.rows.size()).arg(m_.size());
  for (int p = 0; p < m_.size(); ++p) {
    const QVariantList& shown = grid_.rows[size_t(p)];
    const QVariantList& now = m_.rows[size_t(m_.view[size_t(p)])].values;
    if (shown.constData() == now.constData()) continue;  // the very values it read
    for (int c = 0; c < kCols; ++c)
      if (!identical(shown.value(c), now[c]))
        return QStringLiteral("signals leave grid row %1 %2 showing %3, the view has %4")
            .arg(p)
            .arg(name(c), show(shown.value(c)), show(now[c]));
  }
  if (grid_.current != m_.curPosition())
    return QStringLiteral("signals leave the grid's current row at %1, the recordset's at %2").arg(grid_.current).arg(m_.curPosition());
  if (grid_.resets != m_.resets)
    return QStringLiteral("%1 resets told since the recordset was opened, the model's steps call for %2").arg(grid_.resets).arg(m_.resets);
  return {};
}

void Run::watchModel() {
  QAbstractItemModel& g = *gridModel_;
  const auto read = [&g](int p) {
    QVariantList row;
    for (int c = 0; c < g.columnCount(); ++c) row << g.data(g.index(p, c));
    return row;
  };
  QObject::connect(&g, &QAbstractItemModel::modelReset, &watching_, [this, &g, read] {
    told_.clear();
    for (int p = 0; p < g.rowCount(); ++p) told_.push_back(read(p));
  });
  QObject::connect(&g, &QAbstractItemModel::rowsInserted, &watching_, [this, read](const QModelIndex&, int first, int last) {
    if (first < 0 || first > int(told_.size())) return;  // the tester tells of it
    for (int p = first; p <= last; ++p) told_.insert(told_.begin() + p, read(p));
  });
  QObject::connect(&g, &QAbstractItemModel::rowsRemoved, &watching_, [this](const QModelIndex&, int first, int last) {
    if (first < 0 || last >= int(told_.size()) || first > last) return;
    told_.erase(told_.begin() + first, told_.begin() + last + 1);
  });
  QObject::connect(&g, &QAbstractItemModel::dataChanged, &watching_,
                   [this, &g](const QModelIndex& from, const QModelIndex& to) {
                     for (int p = std::max(0, from.row()); p <= to.row() && p < int(told_.size()); ++p)
                       for (int c = std::max(0, from.column()); c <= to.column() && c < told_[size_t(p)].size(); ++c)
                         told_[size_t(p)][c] = g.data(g.index(p, c));
                   });
}

// Every value the view holds is one the grid model's signals told.
QString Run::toldAgrees() const {
  if (int(told_.size()) != m_.size())
    return QStringLiteral("the grid model's signals leave a view with %1 rows, the view has %2").arg(told_.size()).arg(m_.size());
  for (int p = 0; p < m_.size(); ++p) {
    const QVariantList& shown = told_[size_t(p)];
    const QVariantList& now = m_.rows[size_t(m_.view[size_t(p)])].values;
    if (shown.constData() == now.constData()) continue;
    for (int c = 0; c < kCols; ++c)
      if (!identical(shown.value(c), now[c]))
        return QStringLiteral("row %1 %2 changed from %3 to %4 and no dataChanged() of the grid model named it")
            .arg(p)
            .arg(name(c), show(shown.value(c)), show(now[c]));
  }
  return {};
}

// What Qt's tester found in the grid model, and the model's shape.
QString Run::modelAgrees() {
  if (!testerReports().isEmpty()) return QStringLiteral("grid model: ") + testerReports().join("; ");
  if (gridModel_->rowCount() != m_.size() || gridModel_->columnCount() != kCols)
    return QStringLiteral("grid model has %1 rows and %2 columns, the view %3 rows")
        .arg(gridModel_->rowCount())
        .arg(gridModel_->columnCount())
        .arg(m_.size());
  const int r = m_.cur();
  if (r >= 0 && !identical(gridModel_->data(gridModel_->index(m_.curPosition(), kName)), m_.rows[size_t(r)].values[kName]))
    return QStringLiteral("grid model's current row shows another 名称");
  return {};
}

// The grid model in a table view on the screen, as a window shows it. Rows
// leave the selection as they leave the view, whatever takes them out.
void Run::showGrid() {
  view_ = std::make_unique<QTableView>();
  gridModel_->attach(view_.get());
  view_->resize(520, 360);
  view_->show();
  QCoreApplication::processEvents();
  const auto prune = [this] {
    std::erase_if(picked_, [this](qint64 bm) { return rs_.positionOf(bm) < 0; });
  };
  QObject::connect(&rs_, &Recordset::reset, &watching_, prune);
  QObject::connect(&rs_, &Recordset::rowAboutToBeRemoved, &watching_, [this](int p) {
    ++removals_;
    // Its bookmark may name a new row already, the row given its rowid.
    const qint64 going = rs_.bookmarkAt(p);
    std::erase_if(picked_, [this, p, going](qint64 bm) { return bm == going || rs_.positionOf(bm) == p; });
  });
}

// A click on a cell of row p, in a column shown: the recordset follows the
// grid's current row, and no row is left selected whole (see gridStep).
void Run::clickCell(int p, QString& op) {
  std::vector<int> shown;
  for (int c = 0; c < kCols; ++c)
    if (!hidden_[size_t(c)] && widths_[size_t(c)] != 0) shown.push_back(c);
  if (shown.empty()) return;
  const int c = shown[size_t(pick(int(shown.size())))];
  const int removedBefore = removals_;
  const QModelIndex at = gridModel_->index(p, c);
  QCoreApplication::processEvents();
  view_->scrollTo(at);
  const QRect cell = view_->visualRect(at);
  op += QStringLiteral("grid: click on cell (%1, %2)").arg(p).arg(name(c));
  if (view_->viewport()->rect().contains(cell.center())) {
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  } else {
    op += " (set as a click sets it)";
    view_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
  }
  if (p != m_.curPosition()) m_.setAbsolutePosition(p);
  picked_.clear();
  if (removals_ != removedBefore) {
    const QList<Bookmark> now = gridModel_->selectedBookmarks();
    picked_.assign(now.begin(), now.end());
  }
}

// What a person does in the grid: the recordset follows the grid's current
// row (to a row the grid's move took out of the view it does not go), a cell
// picked or an arrow without Ctrl leaves no row selected whole, a selector
// clicked selects its row alone (with Ctrl adds it or takes it out), an
// edit makes its row current first and leaves a Null cell given empty text
// Null. Where the grid's move wrote a new row that took a row out of the view
// under the grid's hand, which row Qt then selects is Qt's: the selection is
// then taken as the grid shows it.
QString Run::gridStep(QString& op) {
  db::RecordsetModel& g = *gridModel_;
  const int cur = m_.curPosition();
  const auto markAt = [this](int p) { return m_.rows[size_t(m_.view[size_t(p)])].mark; };
  const auto toggle = [this](qint64 bm) {
    const auto it = std::find_if(picked_.begin(), picked_.end(), [&](qint64 o) { return m_.positionOf(o) == m_.positionOf(bm); });
    if (it == picked_.end()) picked_.push_back(bm);
    else picked_.erase(it);
  };
  // The recordset goes where the grid's current row went, unless it is there.
  const auto follow = [this](int p) {
    if (p != m_.curPosition()) m_.setAbsolutePosition(p);
  };
  const auto visibleColumn = [this] {
    std::vector<int> shown;
    for (int c = 0; c < kCols; ++c)
      if (!hidden_[size_t(c)] && widths_[size_t(c)] != 0) shown.push_back(c);
    return shown.empty() ? -1 : shown[size_t(pick(int(shown.size())))];
  };
  const int removedBefore = removals_;
  const auto adoptIfRowsWent = [&] {
    if (removals_ == removedBefore) return;
    const QList<Bookmark> now = g.selectedBookmarks();
    picked_.assign(now.begin(), now.end());
  };
  const int n = m_.size();
  const int what = pick(12);
  if (what <= 2 && n > 0) {  // a click on a cell
    clickCell(pick(n), op);
    return {};
  }
  if (what <= 4 && n > 0) {  // a click on a record selector, with Ctrl or not
    const int p = pick(n);
    const bool ctrl = chance(0.4);
    QCoreApplication::processEvents();
    view_->scrollTo(g.index(p, std::max(0, visibleColumn())));
    QHeaderView* selectors = view_->verticalHeader();
    const int y = selectors->sectionViewportPosition(p) + selectors->sectionSize(p) / 2;
    if (visibleColumn() < 0 || y < 0 || y >= selectors->viewport()->height()) return {};
    op = QStringLiteral("grid: %1click on the selector of row %2").arg(ctrl ? "Ctrl+" : "").arg(p);
    const qint64 bm = markAt(p);
    QTest::mouseClick(selectors->viewport(), Qt::LeftButton, ctrl ? Qt::ControlModifier : Qt::NoModifier,
                      QPoint(selectors->viewport()->width() / 2, y));
    follow(p);
    if (ctrl) {
      toggle(bm);
    } else {
      picked_.clear();
      picked_.push_back(bm);
    }
    adoptIfRowsWent();
    return {};
  }
  // An arrow, Ctrl+Home or Ctrl+End, with Ctrl or not, from a cell the
  // person sees (a column hidden since is clicked out of first).
  if (what <= 6 && cur >= 0 && !view_->isColumnHidden(view_->currentIndex().column())) {
    const int key = pick(4);
    const bool ctrl = key >= 2 || chance(0.5);
    const Qt::Key k = key == 0 ? Qt::Key_Down : key == 1 ? Qt::Key_Up : key == 2 ? Qt::Key_Home : Qt::Key_End;
    const int to = key == 0 ? std::min(cur + 1, n - 1) : key == 1 ? std::max(cur - 1, 0) : key == 2 ? 0 : n - 1;
    op = QStringLiteral("grid: %1%2").arg(ctrl ? "Ctrl+" : "").arg(key == 0 ? "Down" : key == 1 ? "Up" : key == 2 ? "Home" : "End");
    QTest::keyClick(view_.get(), k, ctrl ? Qt::ControlModifier : Qt::NoModifier);
    if (to != cur) {
      follow(to);
      if (!ctrl) picked_.clear();
    }
    adoptIfRowsWent();
    return {};
  }
  if (what == 7) {  // Shift+Space or Ctrl+Space on the current row
    const bool shift = chance(0.5);
    op = shift ? "grid: Shift+Space" : "grid: Ctrl+Space";
    QTest::keyClick(view_.get(), Qt::Key_Space, shift ? Qt::ShiftModifier : Qt::ControlModifier);
    if (cur >= 0 && shift) picked_ = {markAt(cur)};
    else if (cur >= 0) toggle(markAt(cur));
    return {};
  }
  if (what == 8 && n > 0) {  // a cell edited: mostly in the current row
    const int p = cur >= 0 && chance(0.7) ? cur : pick(n);
    const int c = chance(0.1) ? kAlias : writableColumn();
    const int v = chance(0.3) ? nullValue() : anyValue();
    op = QStringLiteral("grid: setData(%1, %2, %3)").arg(p).arg(name(c), pool()[size_t(v)].label);
    const bool got = g.setData(g.index(p, c), pool()[size_t(v)].value);
    bool want = false;
    const QVariant& held = m_.rows[size_t(m_.view[size_t(p)])].values[c];
    if (!editable(c)) want = false;
    else if (held.isNull() && pool()[size_t(v)].value.toString().isEmpty()) want = true;
    else want = (p == m_.curPosition() || m_.setAbsolutePosition(p)) && m_.setValue(c, v);
    if (got != want) return QStringLiteral("setData gave %1, model %2 (%3)").arg(yesNo(got), yesNo(want), rs_.lastError());
    return {};
  }
  if (what == 9) {  // a command shows the current row, or selects rows, or none, or attaches a view
    const int which = pick(4);
    if (which == 3) {
      // Attached again, to the same view or to a new one in its place: the
      // view follows the recordset once, and shows the rows picked.
      const bool fresh = chance(0.5);
      op = fresh ? "grid: attach(a new view)" : "grid: attach(the same view)";
      if (!fresh) {
        g.attach(view_.get());
        return {};
      }
      // Shown first: a view that gains the focus with no current row takes
      // the first row of its own accord (Qt's), as the user's.
      auto view = std::make_unique<QTableView>();
      view->resize(520, 360);
      view->show();
      QCoreApplication::processEvents();
      g.attach(view.get());
      view_ = std::move(view);
      QCoreApplication::processEvents();
      return {};
    }
    if (which == 0) {
      op = "grid: showCurrentRow()";
      g.showCurrentRow();
      picked_.clear();
      if (cur >= 0) picked_.push_back(markAt(cur));
    } else if (which == 1) {
      std::vector<qint64> marks;
      for (int k = chance(0.8) ? between(1, 4) : between(1, std::max(1, n / 2)); k > 0; --k) marks.push_back(anyBookmark());
      op = QStringLiteral("grid: addToSelection(%1 bookmarks: %2%3)").arg(marks.size()).arg(marks.front()).arg(marks.size() > 1 ? ", ..." : "");
      g.addToSelection(QList<Bookmark>(marks.begin(), marks.end()));
      for (const qint64 bm : marks) {
        if (m_.positionOf(bm) < 0) continue;
        if (std::none_of(picked_.begin(), picked_.end(), [&](qint64 o) { return m_.positionOf(o) == m_.positionOf(bm); }))
          picked_.push_back(bm);
      }
    } else {
      op = "grid: clearSelection()";
      g.clearSelection();
      picked_.clear();
    }
    return {};
  }
  // The columns: a caption, hidden or shown, a width, all back; which are
  // editable, or none.
  const int c = pick(kCols);
  const int which = pick(6);
  if (which == 0) {
    const QString caption = chance(0.7) ? QStringLiteral("列%1").arg(pick(100)) : QString();
    op = QStringLiteral("grid: setColumnCaption(%1, \"%2\")").arg(c).arg(caption);
    g.setColumnCaption(c, caption);
    captions_[size_t(c)] = caption;
  } else if (which == 1) {
    const bool hide = chance(0.5);
    op = QStringLiteral("grid: setColumnHidden(%1, %2)").arg(c).arg(yesNo(hide));
    g.setColumnHidden(c, hide);
    hidden_[size_t(c)] = hide;
  } else if (which == 2) {
    // Past the least width a header gives a column.
    const int w = chance(0.3) ? 0 : chance(0.5) ? -1 : between(40, 120);
    op = QStringLiteral("grid: setColumnWidth(%1, %2)").arg(c).arg(w);
    g.setColumnWidth(c, w);
    widths_[size_t(c)] = w;
  } else if (which == 3) {
    op = "grid: resetColumnWidths()";
    g.resetColumnWidths();
    hidden_.fill(false);
    widths_.fill(-1);
  } else if (which == 4) {
    editable_.clear();
    for (int k = 0; k < kCols; ++k)
      if (chance(0.3)) editable_.push_back(k);
    QStringList shown;
    for (int k : editable_) shown << QString::number(k);
    op = QStringLiteral("grid: setEditableColumns({%1})").arg(shown.join(", "));
    g.setEditableColumns(QList<int>(editable_.begin(), editable_.end()));
  } else {
    readOnly_ = chance(0.3);
    op = QStringLiteral("grid: setReadOnly(%1)").arg(yesNo(readOnly_));
    g.setReadOnly(readOnly_);
  }
  return {};
}

// The view's current row where the recordset stands (none off a row), the
// selector of that row alone marked, the rows picked selected whole in the
// view and listed in the order picked, the columns as laid out and captioned.
QString Run::viewAgrees() {
  db::RecordsetModel& g = *gridModel_;
  const int cur = m_.curPosition();
  const QModelIndex at = view_->currentIndex();
  if ((cur < 0) == at.isValid() || (cur >= 0 && at.row() != cur))
    return QStringLiteral("the view's current row is %1, the recordset's %2").arg(at.isValid() ? at.row() : -1).arg(cur);
  const QString mark = db::RecordsetModel::kCurrentRowMark;
  if (cur >= 0 && g.headerData(cur, Qt::Vertical).toString() != mark) return QStringLiteral("the current row's selector has no mark");
  if (m_.size() > 0) {
    const int other = pick(m_.size());
    if (other != cur && !g.headerData(other, Qt::Vertical).toString().isEmpty())
      return QStringLiteral("the selector of row %1 is marked, the current row is %2").arg(other).arg(cur);
  }
  // Rows, not bookmarks: a new row picked before it was written has two.
  QList<int> want, named;
  for (const qint64 bm : picked_)
    if (m_.positionOf(bm) >= 0) want << m_.positionOf(bm);
  for (const Bookmark bm : g.selectedBookmarks()) named << m_.positionOf(bm);
  const QList<int> got = g.selectedPositions();
  if (got != want || named != want || g.selectedCount() != want.size()) {
    const auto list = [](const QList<int>& l) {
      QStringList t;
      for (int p : l) t << QString::number(p);
      return t.join(' ');
    };
    return QStringLiteral("rows selected at %1 (by their bookmarks %2), model %3").arg(list(got), list(named), list(want));
  }
  if (want.size() <= 64) {
    QItemSelectionModel* sm = view_->selectionModel();
    for (const int p : want)
      if (!sm->isRowSelected(p, {})) return QStringLiteral("row %1 is not shown selected").arg(p);
  }
  for (int c = 0; c < kCols; ++c) {
    const bool hide = hidden_[size_t(c)] || widths_[size_t(c)] == 0;
    if (view_->isColumnHidden(c) != hide || g.isColumnHidden(c) != hide)
      return QStringLiteral("column %1 hidden %2 in the view, %3 in the grid model; set %4")
          .arg(name(c), yesNo(view_->isColumnHidden(c)), yesNo(g.isColumnHidden(c)), yesNo(hide));
    if (g.columnWidth(c) != widths_[size_t(c)])
      return QStringLiteral("column %1's width kept as %2, set %3").arg(name(c)).arg(g.columnWidth(c)).arg(widths_[size_t(c)]);
    if (!hide && widths_[size_t(c)] > 0 && view_->columnWidth(c) != widths_[size_t(c)])
      return QStringLiteral("column %1 is %2 wide, set %3").arg(name(c)).arg(view_->columnWidth(c)).arg(widths_[size_t(c)]);
    if (m_.size() > 0 && bool(g.flags(g.index(0, c)) & Qt::ItemIsEditable) != editable(c))
      return QStringLiteral("column %1 editable %2, set %3").arg(name(c), yesNo(!editable(c)), yesNo(editable(c)));
    const QString header = captions_[size_t(c)].isEmpty() ? name(c) : captions_[size_t(c)];
    if (g.headerData(c, Qt::Horizontal).toString() != header)
      return QStringLiteral("column %1 headed \"%2\"").arg(c).arg(g.headerData(c, Qt::Horizontal).toString());
  }
  return {};
}

// The tables: of a few rows, of hundreds, of more than a thousand; rowids
// 1, 2 and 5000-5999, which the key index keeps partly in its array and
// partly in its hash; rowids from below 0 on; and more than 4096 rows of
// different texts in 名称, past which a read stops sharing texts.
bool Run::makeTable() {
  m_.mode = chance(0.5) ? LockMode::Immediate : LockMode::Batch;
  const int skip = chance(0.5) ? between(1, kCols - 1) : 0;  // four columns, or all five
  for (int c = 1; c < kCols; ++c)
    if (c != skip) wideSet_.push_back(c);
  m_.withDefault = chance(0.5);
  far_ = chance(0.6);
  const int size = pick(14);
  layout_ = size < 9 ? Layout::Random : size < 12 ? Layout::SplitKeys : size < 13 ? Layout::LowRowids : Layout::ManyTexts;
  rowCount_ = size < 4 ? pick(31) : size < 7 ? between(60, 400) : size < 9 ? between(700, 1600) : 0;
  if (layout_ == Layout::SplitKeys) rowCount_ = 1002;
  if (layout_ == Layout::LowRowids) rowCount_ = chance(0.5) ? between(3, 30) : between(60, 300);
  if (layout_ == Layout::ManyTexts) rowCount_ = between(4200, 4600);
  memoryDir_ = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/recordset-check-XXXXXX"));
  path_ = (memoryDir_->isValid() ? memoryDir_->path() : testenv::freshDir("recordset-check")) + "/t.db";
  if (!outside_.open(path_, db::Database::OpenMode::Create)) return false;
  for (const QString& s : schema(m_.withDefault))
    if (!outside_.exec(s)) return false;
  if (!outside_.transaction()) return false;
  qint64 key = layout_ == Layout::LowRowids ? -pick(3) : layout_ == Layout::SplitKeys ? 1 : 1 + pick(3);
  // Rows of rowid 0 and below in other layouts too: their bookmarks are
  // the recordset's own, kept beside the rowids in the key index's hash.
  if (layout_ != Layout::LowRowids && chance(0.3)) key = -pick(3);
  int numbered = pick(kFamily);
  const auto insertRow = [&](qint64 id) {
    QVariantList raw{QVariant(id)};
    QVariantList values{QVariant(id)};
    for (int c = 1; c < kCols; ++c) {
      int v = acceptedValue(c);
      if (c == kName && layout_ == Layout::ManyTexts && !chance(0.02)) v = commonValues() + numbered++ % kFamily;
      raw << pool()[size_t(v)].value;
      values << stored(v, c);
    }
    if (!outside_.exec("insert into t values (?, ?, ?, ?, ?, ?)", raw)) return false;
    m_.table[id] = values;
    return true;
  };
  for (int i = 0; i < rowCount_; ++i) {
    if (!insertRow(key)) return false;
    if (layout_ == Layout::SplitKeys) key = key == 2 ? 5000 : key + 1;
    else if (layout_ == Layout::Random) key += chance(0.8) ? 1 : chance(0.9) ? between(2, 40) : between(5000, 2000000);
    else key += 1;
  }
  if (far_ && !insertRow(kFar)) return false;
  return outside_.commit();
}

// The table through the other connection, the recordset's view, position,
// pending changes and signals, each against the model.
QString Run::compare() {
  if (rs_.recordCount() != m_.size())
    return QStringLiteral("recordCount %1, model %2").arg(rs_.recordCount()).arg(m_.size());
  if (rs_.bof() != m_.bof() || rs_.eof() != m_.eof() || rs_.absolutePosition() != m_.curPosition())
    return QStringLiteral("position %1 bof %2 eof %3, model %4 bof %5 eof %6")
        .arg(rs_.absolutePosition())
        .arg(rs_.bof())
        .arg(rs_.eof())
        .arg(m_.curPosition())
        .arg(m_.bof())
        .arg(m_.eof());
  if (rs_.pendingCount() != m_.pendingCount() || rs_.hasPendingChanges() != (m_.pendingCount() > 0))
    return QStringLiteral("pendingCount %1, model %2").arg(rs_.pendingCount()).arg(m_.pendingCount());
  if (signalled_ != m_.errors)
    return QStringLiteral("errorOccurred %1 times, model %2").arg(signalled_).arg(m_.errors);
  // No two rows of the view share a bookmark, whatever their rowids.
  std::unordered_map<qint64, int> shown;
  shown.reserve(size_t(m_.size()));
  for (int p = 0; p < m_.size(); ++p) {
    const qint64 bm = rs_.bookmarkAt(p);
    if (bm == db::kNoBookmark) return QStringLiteral("position %1 has no bookmark").arg(p);
    if (const auto [it, fresh] = shown.emplace(bm, p); !fresh)
      return QStringLiteral("positions %1 and %2 share bookmark %3").arg(it->second).arg(p).arg(bm);
    const Row& row = m_.rows[size_t(m_.view[size_t(p)])];
    if (row.mark == 0) {  // a rowid of 0 or below: its bookmark is the recordset's
      if (bm >= 0) return QStringLiteral("position %1 (rowid %2): bookmark %3 not below 0").arg(p).arg(row.rowid).arg(bm);
      if (QString e = claimMark(m_.view[size_t(p)], bm); !e.isEmpty()) return e;
    }
    if (bm != row.mark) return QStringLiteral("position %1: bookmark %2, model %3").arg(p).arg(bm).arg(row.mark);
    const QVariantList values = rs_.rowValues(p);
    for (int c = 0; c < kCols; ++c)
      if (values.size() != kCols || !identical(values[c], row.values[c]))
        return QStringLiteral("position %1 (bookmark %2) %3: %4, model %5")
            .arg(p)
            .arg(row.mark)
            .arg(name(c), show(values.value(c)), show(row.values[c]));
    if (rs_.positionOf(row.mark) != p)
      return QStringLiteral("positionOf(%1) %2, model %3").arg(row.mark).arg(rs_.positionOf(row.mark)).arg(p);
  }
  if (rs_.bookmark() != m_.curKey())
    return QStringLiteral("bookmark %1, model %2").arg(rs_.bookmark()).arg(m_.curKey());
  // Bookmarks handed out before: every new row's, those of the rows last
  // gone, and in turn a few others at each look. Those of rows gone name
  // nothing, a temporary one even when a later row has the rowid its row had.
  const size_t looks = tempMarks_.size() + m_.goneMarks.size();
  for (size_t k = 0; k < looks + 6 && !marks_.empty(); ++k) {
    const qint64 bm = k < tempMarks_.size() ? tempMarks_[k]
                      : k < looks           ? m_.goneMarks[k - tempMarks_.size()]
                                            : marks_[markTurn_++ % marks_.size()];
    if (rs_.positionOf(bm) != m_.positionOf(bm))
      return QStringLiteral("positionOf(%1) %2, model %3").arg(bm).arg(rs_.positionOf(bm)).arg(m_.positionOf(bm));
  }
  const int r = m_.cur();
  for (int c = 0; c < kCols; ++c)
    if (!identical(rs_.value(c), r < 0 ? QVariant() : m_.rows[size_t(r)].values[c]))
      return QStringLiteral("value(%1) %2 of the current row").arg(name(c), show(rs_.value(c)));

  const Table& expected = m_.visibleTable();
  if (!readStored()) return QStringLiteral("reading the table failed");
  auto it = expected.begin();
  QString differs;
  int count = 0;
  for (const QVariantList& stored : stored_) {
    if (!differs.isEmpty()) break;
    ++count;
    if (it == expected.end()) {
      differs = QStringLiteral("table row %1 (%2) not in the model").arg(stored[0].toLongLong()).arg(showRow(stored));
      break;
    }
    for (int c = 0; c < kCols && differs.isEmpty(); ++c)
      if (!identical(stored[c], it->second[c]))
        differs = QStringLiteral("table row %1 %2: %3, model %4")
                      .arg(it->first)
                      .arg(name(c), show(stored[c]), show(it->second[c]));
    ++it;
  }
  if (!differs.isEmpty()) return differs;
  if (count != int(expected.size()))
    return QStringLiteral("table has %1 rows, model %2").arg(count).arg(expected.size());
  return {};
}

// Reads the table through outside_ once anything may have written the file
// since the last read: a read then gives the very rows it gave before, so
// the table is still compared with the model after every step, without
// reading thousands of unchanged rows again after each step that wrote
// nothing.
bool Run::readStored() {
  const auto number = [this](const char* sql) -> std::optional<qint64> {
    QSqlQuery q(outside_.connection());
    if (!q.exec(QString::fromLatin1(sql)) || !q.next()) return std::nullopt;
    return q.value(0).toLongLong();
  };
  const auto version = number("pragma data_version");
  const auto changes = number("select total_changes()");
  if (!version || !changes) return false;
  const std::pair<qint64, qint64> now{*version, *changes};
  if (storedAt_ == now) return true;
  storedAt_.reset();
  stored_.clear();
  QSqlQuery q(outside_.connection());
  q.setForwardOnly(true);
  if (!q.exec("select * from t order by _rowid_")) return false;
  while (q.next()) {
    QVariantList stored;
    for (int c = 0; c < kCols; ++c) stored << (q.value(c).isNull() ? QVariant() : q.value(c));
    stored_.push_back(std::move(stored));
  }
  if (q.lastError().isValid()) return false;
  storedAt_ = now;
  return true;
}

// A read-only recordset opened now, with the same filter and sort, shows
// the stored rows as the model reads them.
QString Run::compareReadOnly() {
  Recordset ro;
  if (!ro.open(path_, "t", LockMode::ReadOnly)) return QStringLiteral("read-only open: ") + ro.lastError();
  if (!ro.setSort(m_.sort) || !ro.setFilter(m_.filter)) return QStringLiteral("read-only filter or sort refused");
  Model fresh;
  fresh.table = m_.visibleTable();
  fresh.readTable();
  fresh.filter = m_.filter;
  fresh.filterValues = m_.filterValues;
  fresh.sort = m_.sort;
  fresh.view = fresh.built();
  if (ro.recordCount() != fresh.size())
    return QStringLiteral("read-only recordCount %1, model %2").arg(ro.recordCount()).arg(fresh.size());
  for (int p = 0; p < fresh.size(); ++p) {
    const Row& row = fresh.rows[size_t(fresh.view[size_t(p)])];
    const QVariantList values = ro.rowValues(p);
    for (int c = 0; c < kCols; ++c)
      if (!identical(values.value(c), row.values[c]))
        return QStringLiteral("read-only position %1 %2: %3, model %4")
            .arg(p)
            .arg(name(c), show(values.value(c)), show(row.values[c]));
  }
  return {};
}

// Another window writes the table: a value, a new row, or (below the far
// row) a deletion.
QString Run::externalWrite(QString& operation, std::optional<qint64> row, int column) {
  const Table& t = m_.table;
  const int kind = row ? 0 : pick(far_ ? 3 : 2);
  if (kind == 0 && !t.empty() && (!row || t.count(*row))) {
    auto it = t.begin();
    if (row) it = t.find(*row);
    else std::advance(it, pick(int(t.size())));
    const qint64 key = it->first;
    int c = column > kAlias ? column : writableColumn();
    if (column <= kAlias && !m_.sort.isEmpty() && chance(0.5)) c = std::max(1, columnOf(m_.sort[pick(int(m_.sort.size()))].field));
    const int v = acceptedValue(c);
    operation = QStringLiteral("other connection: update %1 set %2 = %3").arg(key).arg(name(c), pool()[size_t(v)].label);
    if (!outside_.exec(QStringLiteral("update t set %1 = ? where _rowid_ = ?").arg(name(c)), {pool()[size_t(v)].value, key}))
      return QStringLiteral("the other connection's update failed: ") + outside_.lastError();
    m_.table[key][c] = stored(v, c);
    return {};
  }
  if (kind == 2) {
    std::vector<qint64> keys;
    for (const auto& [key, values] : t)
      if (key < kFar && !Model::deleteRefused(key, values)) keys.push_back(key);
    if (!keys.empty()) {
      const qint64 key = keys[size_t(pick(int(keys.size())))];
      operation = QStringLiteral("other connection: delete %1").arg(key);
      if (!outside_.exec("delete from t where _rowid_ = ?", {key}))
        return QStringLiteral("the other connection's delete failed: ") + outside_.lastError();
      m_.table.erase(key);
      return {};
    }
  }
  const qint64 top = t.empty() ? 0 : t.rbegin()->first;
  qint64 id = top + (chance(0.7) ? 1 : between(1000, 1000000));
  if (!t.empty() && t.begin()->first > -3 && chance(0.2)) id = t.begin()->first - 1;  // 0, -1, ...
  QVariantList raw{QVariant(id)}, values{QVariant(id)};
  for (int c = 1; c < kCols; ++c) {
    const int v = acceptedValue(c);
    raw << pool()[size_t(v)].value;
    values << stored(v, c);
  }
  operation = QStringLiteral("other connection: insert %1").arg(id);
  if (!outside_.exec("insert into t values (?, ?, ?, ?, ?, ?)", raw))
    return QStringLiteral("the other connection's insert failed: ") + outside_.lastError();
  m_.table[id] = values;
  return {};
}

// The view built again through the same filter (and the sort's ranks), as a
// caller does after a write: what the indexes and ranks hold must agree with
// the values.
QString Run::refilter(QString& operation) {
  if (QString e = compare(); !e.isEmpty()) return e;
  operation += "; the same filter again";
  if (!rs_.setFilter(m_.filter)) return QStringLiteral("setFilter refused: ") + rs_.lastError();
  m_.setFilter(m_.filter, m_.filterValues);
  return {};
}

// Another connection updates a column of a row with pending changes.
QString Run::externalUpdateOfPending(QString& operation) {
  std::vector<qint64> rowids;
  for (const Row& row : m_.rows)
    if (row.state == Row::Changed && m_.table.count(row.rowid)) rowids.push_back(row.rowid);
  if (rowids.empty()) return {};
  if (QString e = externalWrite(operation, rowids[size_t(pick(int(rowids.size())))]); !e.isEmpty()) return e;
  operation += "; ";
  return {};
}

// A bulk edit: one column set row after row down the view (in Batch mode,
// or on a small view), a pass or a few, then a find in that column. With an
// index on the column (mostly that of the last filter or find), every value
// set leaves an entry behind, and enough of them rebuild it. A walk mostly
// sets one of a few values, as a caller marking a group or a status does:
// the value a row is given then is one rows above it held before and no
// longer do, which a find must not take them for; and a find of the value
// a row gave up must not find that row, in the last set before the index
// is built again as much as in any other.
QString Run::editDown(QString& operation) {
  const int c = lastTermColumn_ > kAlias && chance(0.8) ? lastTermColumn_ : writableColumn();
  const auto drawValue = [&] { return chance(0.3) ? acceptedValue(c) : chance(0.5) ? nullValue() : anyValue(); };
  std::vector<int> few;  // the first may be Null, the others the column stores
  if (chance(0.7))
    for (int i = between(2, 3); i > 0; --i) few.push_back(few.empty() ? drawValue() : acceptedValue(c));
  // Enough passes to leave more entries behind than there are rows, within
  // a bound of steps (each writes a row in Immediate mode).
  const int bound = m_.mode == LockMode::Immediate ? 150 : 500;
  const int passes = m_.size() == 0 ? 1 : std::max(1, std::min(2 + (int(m_.rows.size()) + 65) / m_.size(), bound / m_.size()));
  const bool lookEach = m_.size() <= 120 && chance(0.7);
  operation = QStringLiteral("%1 pass(es) setting %2 down the view%3%4")
                  .arg(passes)
                  .arg(name(c))
                  .arg(few.empty() ? "" : QStringLiteral(" to one of %1 values").arg(few.size()))
                  .arg(lookEach ? ", each looked up" : "");
  for (int pass = 0; pass < passes; ++pass) {
    bool on = rs_.moveFirst();
    if (on != m_.moveFirst()) return QStringLiteral("moveFirst gave %1 on pass %2").arg(on).arg(pass);
    while (on) {
      const QVariant before = m_.cur() >= 0 ? m_.rows[size_t(m_.cur())].values[c] : QVariant();
      // Of the few, one the row does not hold: a value put back is no
      // change, and a walk that changes nothing leaves nothing behind.
      const size_t first = size_t(pick(int(few.size())));
      int v = few.empty() ? drawValue() : few[first];
      for (size_t i = 1; i < few.size() && sameValue(stored(v, c), before); ++i) v = few[(first + i) % few.size()];
      const bool set = rs_.setValue(c, pool()[size_t(v)].value);
      if (set != m_.setValue(c, v)) return QStringLiteral("setValue gave %1 at %2").arg(set).arg(m_.curPosition());
      if (lookEach) {  // each value looked up as it is set, then the one it replaced, then back to the row
        const qint64 at = m_.curKey();
        std::vector<int> terms{termValue(c, m_.cur())};
        if (!nullish(before)) terms.push_back(heldTerm(before));
        for (const int w : terms) {
          const bool got = rs_.find(name(c), termGiven(w), db::FindStart::First);
          const bool want = m_.find(c, w, db::FindStart::First);
          if (got != want || rs_.absolutePosition() != m_.curPosition())
            return QStringLiteral("find(%1, %2, First) at a step gave %3 at %4, model %5 at %6")
                .arg(name(c), termLabel(w))
                .arg(got)
                .arg(rs_.absolutePosition())
                .arg(want)
                .arg(m_.curPosition());
          if (rs_.setBookmark(at) != m_.setBookmark(at)) return QStringLiteral("setBookmark back gave another answer");
        }
      }
      on = rs_.moveNext();
      if (on != m_.moveNext()) return QStringLiteral("moveNext gave %1 after %2").arg(on).arg(m_.curPosition());
    }
  }
  if (QString e = compare(); !e.isEmpty()) return e;
  const int v = termValue(c, someRow());
  operation += QStringLiteral("; setFilter(%1 = %2)").arg(name(c), termLabel(v));
  if (!rs_.setFilter({{name(c), termGiven(v)}})) return QStringLiteral("setFilter refused: ") + rs_.lastError();
  m_.setFilter({{name(c), termGiven(v)}}, {v});
  lastTermColumn_ = c;
  return {};
}

// Another connection deletes the table's last row, which this copy may
// still show, and this copy then adds a row: SQLite gives it the freed
// rowid. Before that, now and then, the row is changed or deleted here; the
// new row is written by update(), updateBatch(), by leaving it for the row
// whose rowid it takes, or the rows come through addRows().
QString Run::freedRowid(QString& op) {
  const bool immediate = m_.mode == LockMode::Immediate;
  if (m_.table.empty()) return {};
  const auto last = std::prev(m_.table.end());
  if (Model::deleteRefused(last->first, last->second)) return {};
  const qint64 freed = last->first;
  op = QStringLiteral("other connection: delete %1, the last row").arg(freed);
  if (!outside_.exec("delete from t where _rowid_ = ?", {freed}))
    return QStringLiteral("the other connection's delete failed: ") + outside_.lastError();
  m_.table.erase(freed);
  int stale = -1;
  for (int r = 0; r < int(m_.rows.size()); ++r)
    if (m_.rows[size_t(r)].state != Row::Gone && m_.rows[size_t(r)].state != Row::New && m_.rows[size_t(r)].rowid == freed)
      stale = r;
  const qint64 staleMark = stale >= 0 ? m_.rows[size_t(stale)].mark : 0;
  const auto same = [&](const char* what, bool got, bool want) -> QString {
    if (got == want) return {};
    return QStringLiteral("%1 gave %2, model %3 (%4)").arg(QLatin1String(what), yesNo(got), yesNo(want), rs_.lastError());
  };
  if (stale >= 0 && m_.positionOfRow(stale) >= 0 && chance(0.4)) {
    op += QStringLiteral("; setBookmark(%1)").arg(staleMark);
    if (QString e = same("setBookmark", rs_.setBookmark(staleMark), m_.setBookmark(staleMark)); !e.isEmpty()) return e;
    if (chance(0.5)) {
      const int c = writableColumn();
      const int v = acceptedValue(c);
      op += QStringLiteral("; setValue(%1, %2)").arg(name(c), pool()[size_t(v)].label);
      if (QString e = same("setValue", rs_.setValue(c, pool()[size_t(v)].value), m_.setValue(c, v)); !e.isEmpty()) return e;
    } else {
      op += "; deleteCurrent()";
      if (QString e = same("deleteCurrent", rs_.deleteCurrent(), m_.deleteCurrent()); !e.isEmpty()) return e;
    }
  }
  // Now and then the row whose rowid the new row takes goes from below the
  // current row (see below); a filter that hides it is cleared first.
  // Immediate: the new row is then written by update(), staying on it.
  const bool fromBelow = stale >= 0 && m_.live(stale) && chance(immediate ? 0.35 : 0.6);
  if (fromBelow && m_.positionOfRow(stale) < 0) {
    op += "; clearFilter()";
    rs_.clearFilter();
    m_.setFilter({}, {});
  }
  // Immediate: mostly the new row is left for another, by every kind of move.
  const int how = fromBelow && immediate ? 1 : pick(immediate ? 6 : 3);
  if (how == 0) {
    std::vector<std::vector<int>> given;
    QList<QVariantList> values;
    for (int k = between(1, 3); k > 0; --k) {
      std::vector<int> row{0};
      QVariantList v{QVariant()};
      for (int c = 1; c < kCols; ++c) {
        row.push_back(acceptedValue(c));
        v << pool()[size_t(row.back())].value;
      }
      given.push_back(row);
      values << v;
    }
    op += QStringLiteral("; addRows(%1 rows)").arg(given.size());
    const bool got = rs_.addRows(values);
    if (QString e = same("addRows", got, m_.addRows(given)); !e.isEmpty()) return e;
    return {};
  }
  op += "; addNew()";
  if (!rs_.addNew()) return QStringLiteral("addNew failed: ") + rs_.lastError();
  m_.addNew(rs_.bookmark());
  const qint64 temp = m_.rows.back().mark;
  if (temp >= 0) return QStringLiteral("a new row's bookmark %1 is not below 0").arg(temp);
  if (QString e = claimMark(int(m_.rows.size()) - 1, temp); !e.isEmpty()) return e;
  const int c = writableColumn();
  const int v = acceptedValue(c);
  op += QStringLiteral("; setValue(%1, %2)").arg(name(c), pool()[size_t(v)].label);
  if (QString e = same("setValue", rs_.setValue(c, pool()[size_t(v)].value), m_.setValue(c, v)); !e.isEmpty()) return e;
  // Left by a move: to the row whose rowid it takes, to the first row, a
  // few places on or back (counted in the view its write leaves), or by a
  // click in the grid.
  // A move back is what a count from before the write gets wrong: the new
  // row is the last, and forward there is only eof().
  const int leave = how >= 2 && immediate ? pick(6) : -1;
  if (leave == 0 && stale >= 0 && m_.positionOf(staleMark) >= 0) {
    op += QStringLiteral("; setBookmark(%1)").arg(staleMark);
    return same("setBookmark", rs_.setBookmark(staleMark), m_.setBookmark(staleMark));
  }
  if (leave >= 2 && leave <= 4) {
    const int which = pick(5);
    if (which == 0) {
      op += "; moveNext()";
      return same("moveNext", rs_.moveNext(), m_.moveNext());
    }
    if (which <= 2) {
      op += "; movePrevious()";
      return same("movePrevious", rs_.movePrevious(), m_.movePrevious());
    }
    const int offset = chance(0.8) ? between(-4, -2) : between(1, 2);
    op += QStringLiteral("; move(%1)").arg(offset);
    return same("move", rs_.move(offset), m_.move(offset));
  }
  if (leave == 5 && m_.size() > 0) {
    op += "; ";
    clickCell(pick(m_.size()), op);
    return {};
  }
  if (leave >= 0) {
    op += "; moveFirst()";
    return same("moveFirst", rs_.moveFirst(), m_.moveFirst());
  }
  // Batch: from a row above it; Immediate: the view sorted by 行号, which
  // puts the new row (its 行号 Null until written) first.
  if (fromBelow && m_.positionOf(staleMark) > 0) {
    if (immediate) {
      op += "; setSort(行号)";
      if (!rs_.setSort(db::Sort{db::SortKey{name(kAlias)}})) return QStringLiteral("setSort refused: ") + rs_.lastError();
      m_.setSort(db::Sort{db::SortKey{name(kAlias)}});
    } else {
      const int p = pick(m_.positionOf(staleMark));
      op += QStringLiteral("; setAbsolutePosition(%1)").arg(p);
      if (QString e = same("setAbsolutePosition", rs_.setAbsolutePosition(p), m_.setAbsolutePosition(p)); !e.isEmpty()) return e;
    }
  }
  op += immediate ? "; update()" : "; updateBatch()";
  if (immediate) return same("update", rs_.update(), m_.update());
  return same("updateBatch", rs_.updateBatch(), m_.pendingCount() == 0 || m_.writePending());
}

// A row added here and written goes (deleted here, or by another
// connection and then left by resync() or requery()); another connection
// adds a row, which takes the rowid the gone row had when it was the last;
// this copy reads the table again. The gone row's temporary bookmark then
// names nothing and writes nothing (compare() looks it up too).
QString Run::goneRowsRowid(QString& op) {
  const bool immediate = m_.mode == LockMode::Immediate;
  const auto same = [&](const char* what, bool got, bool want) -> QString {
    if (got == want) return {};
    return QStringLiteral("%1 gave %2, model %3 (%4)").arg(QLatin1String(what), yesNo(got), yesNo(want), rs_.lastError());
  };
  op = "addNew()";
  if (!rs_.addNew()) return QStringLiteral("addNew failed: ") + rs_.lastError();
  m_.addNew(rs_.bookmark());
  const int added = int(m_.rows.size()) - 1;
  const qint64 temp = m_.rows.back().mark;
  if (temp >= 0) return QStringLiteral("a new row's bookmark %1 is not below 0").arg(temp);
  if (QString e = claimMark(added, temp); !e.isEmpty()) return e;
  const int v = acceptedValue(kName);
  op += QStringLiteral("; setValue(名称, %1)").arg(pool()[size_t(v)].label);
  if (QString e = same("setValue", rs_.setValue(kName, pool()[size_t(v)].value), m_.setValue(kName, v)); !e.isEmpty()) return e;
  op += immediate ? "; update()" : "; updateBatch()";
  if (QString e = immediate ? same("update", rs_.update(), m_.update())
                            : same("updateBatch", rs_.updateBatch(), m_.pendingCount() == 0 || m_.writePending());
      !e.isEmpty())
    return e;
  if (!m_.live(added) || m_.rows[size_t(added)].state != Row::Stored) return {};
  const qint64 rowid = m_.rows[size_t(added)].rowid;
  const int how = pick(3);
  if (how == 0) {
    op += QStringLiteral("; setBookmark(%1); deleteCurrent()").arg(temp);
    if (QString e = same("setBookmark", rs_.setBookmark(temp), m_.setBookmark(temp)); !e.isEmpty()) return e;
    if (QString e = same("deleteCurrent", rs_.deleteCurrent(), m_.deleteCurrent()); !e.isEmpty()) return e;
    if (!immediate) {
      op += "; updateBatch()";
      if (QString e = same("updateBatch", rs_.updateBatch(), m_.pendingCount() == 0 || m_.writePending()); !e.isEmpty())
        return e;
    }
  } else {
    if (!m_.table.count(rowid) || Model::deleteRefused(rowid, m_.table.at(rowid))) return {};
    op += QStringLiteral("; other connection: delete %1; %2").arg(rowid).arg(how == 1 ? "resync()" : "requery()");
    if (!outside_.exec("delete from t where _rowid_ = ?", {rowid}))
      return QStringLiteral("the other connection's delete failed: ") + outside_.lastError();
    m_.table.erase(rowid);
    if (QString e = how == 1 ? same("resync", rs_.resync(), m_.resync()) : same("requery", rs_.requery(), m_.requery()); !e.isEmpty())
      return e;
  }
  if (QString e = compare(); !e.isEmpty()) return e;
  const qint64 id = m_.table.empty() ? 1 : m_.table.rbegin()->first + 1;
  QVariantList raw{QVariant(id)}, values{QVariant(id)};
  for (int c = 1; c < kCols; ++c) {
    const int w = acceptedValue(c);
    raw << pool()[size_t(w)].value;
    values << stored(w, c);
  }
  op += QStringLiteral("; other connection: insert %1; requery()").arg(id);
  if (!outside_.exec("insert into t values (?, ?, ?, ?, ?, ?)", raw))
    return QStringLiteral("the other connection's insert failed: ") + outside_.lastError();
  m_.table[id] = values;
  if (QString e = same("requery", rs_.requery(), m_.requery()); !e.isEmpty()) return e;
  if (QString e = compare(); !e.isEmpty()) return e;
  const int w = acceptedValue(kName);
  op += QStringLiteral("; writeValues({%1, 名称, %2})").arg(temp).arg(pool()[size_t(w)].label);
  std::vector<db::Recordset::CellWrite> writes{{temp, kName, pool()[size_t(w)].value}};
  return same("writeValues", rs_.writeValues(writes), m_.writeValues({{temp, {kName, w}}}));
}

// One random operation on the recordset and on the model; what differed in
// their answers, if anything.
QString Run::step(QString& op) {
  const bool inTransaction = m_.committed.has_value();
  const bool immediate = m_.mode == LockMode::Immediate;
  const auto answer = [&](const char* what, auto got, auto want) -> QString {
    if (got == want) return {};
    return QStringLiteral("%1 gave %2, model %3")
        .arg(QLatin1String(what), QVariant::fromValue(got).toString(), QVariant::fromValue(want).toString());
  };
  const auto failedWithReason = [&](bool got, bool want, const char* what) -> QString {
    if (got != want) return QStringLiteral("%1 gave %2, model %3 (%4)").arg(QLatin1String(what), yesNo(got), yesNo(want), rs_.lastError());
    if (!got && rs_.lastError().isEmpty()) return QStringLiteral("%1 failed without a reason").arg(QLatin1String(what));
    return {};
  };

  if (inTransaction && --transactionLeft_ <= 0) {
    if (chance(0.5)) {
      op = QStringLiteral("commit()");
      m_.committed.reset();
      return failedWithReason(rs_.commit(), true, "commit");
    }
    // Others never saw the writes; the working copy is read again, as a
    // caller does after giving a transaction up.
    op = QStringLiteral("rollback(); cancelBatch(); requery()");
    m_.table = *m_.committed;
    m_.committed.reset();
    const bool rolled = rs_.rollback();
    rs_.cancelBatch();
    m_.cancelBatch();
    const bool read = rs_.requery();
    if (QString e = failedWithReason(rolled, true, "rollback"); !e.isEmpty()) return e;
    return failedWithReason(read, m_.requery(), "requery");
  }

  // Weights of the operations; inside a transaction only those that write
  // row by row.
  enum Op {
    Move, Position, ToBookmark, SetValue, Update, AddNew, DeleteCurrent, DeleteRows, UpdateBatch, CancelBatch,
    WriteValues, AddRows, Filter, Sort, Find, Requery, Resync, Transaction, External, Reopen, EditDown, FreedRowid,
    GoneRowsRowid, Grid, kOps
  };
  int weight[kOps] = {14, 4, 3, 16, 5, 4, 4, 2, 4, 2, 6, 3, 6, 5, 4, 2, 2, 1, 3, 1, 1, 4, 2, 14};
  // Immediate: a row freed under a new row is taken out by the write of
  // every move off the new row, of which there are many kinds.
  if (immediate) weight[FreedRowid] = 7;
  if (inTransaction)
    for (Op o : {UpdateBatch, CancelBatch, WriteValues, AddRows, Requery, Resync, Transaction, External, Reopen, FreedRowid,
                 GoneRowsRowid})
      weight[o] = 0;
  // The row at 2^40 is the last row and cannot be deleted.
  if (far_) weight[FreedRowid] = 0;
  // A walk writes a row at every step in Immediate mode.
  if (immediate && m_.size() > 40) weight[EditDown] = 0;
  int total = 0;
  for (int w : weight) total += w;
  int roll = pick(total), o = 0;
  while (roll >= weight[o]) roll -= weight[o++];

  switch (Op(o)) {
    case Move: {
      const int which = pick(5);
      if (which == 0) {
        op = "moveFirst()";
        return answer("moveFirst", rs_.moveFirst(), m_.moveFirst());
      }
      if (which == 1) {
        op = "moveLast()";
        return answer("moveLast", rs_.moveLast(), m_.moveLast());
      }
      if (which == 2) {
        op = "moveNext()";
        return answer("moveNext", rs_.moveNext(), m_.moveNext());
      }
      if (which == 3) {
        op = "movePrevious()";
        return answer("movePrevious", rs_.movePrevious(), m_.movePrevious());
      }
      const int offset = chance(0.8) ? between(-3, 3) : between(-m_.size() - 2, m_.size() + 2);
      op = QStringLiteral("move(%1)").arg(offset);
      return answer("move", rs_.move(offset), m_.move(offset));
    }
    case Position: {
      const int p = between(-1, m_.size());
      op = QStringLiteral("setAbsolutePosition(%1)").arg(p);
      return answer("setAbsolutePosition", rs_.setAbsolutePosition(p), m_.setAbsolutePosition(p));
    }
    case ToBookmark: {
      const qint64 bm = anyBookmark();
      op = QStringLiteral("setBookmark(%1)").arg(bm);
      return answer("setBookmark", rs_.setBookmark(bm), m_.setBookmark(bm));
    }
    case SetValue: {
      const bool again = lastTermColumn_ > kAlias && chance(0.4);
      const int c = again ? lastTermColumn_ : chance(0.03) ? kAlias : writableColumn();
      const int v = again && chance(0.5) ? nullValue() : chance(0.1) ? acceptedValue(c) : anyValue();
      op = QStringLiteral("setValue(%1, %2)").arg(name(c), pool()[size_t(v)].label);
      return answer("setValue", rs_.setValue(c, pool()[size_t(v)].value), m_.setValue(c, v));
    }
    case Update: {
      op = "update()";
      if (QString e = failedWithReason(rs_.update(), m_.update(), "update"); !e.isEmpty()) return e;
      return chance(0.3) ? refilter(op) : QString();
    }
    case AddNew: {
      // Now and then a row looked up by 行号 first, and the new row by its
      // own once written: the index of 行号 follows the rowid it is given.
      const bool lookUp = chance(0.25) && !inTransaction;
      QString before;
      if (lookUp) {
        const int r = someRow();
        const int v = r >= 0 ? heldTerm(m_.rows[size_t(r)].values[kAlias]) : labelled("int 9");
        before = QStringLiteral("find(行号, %1, First); ").arg(termLabel(v));
        if (QString e = answer("find", rs_.find(name(kAlias), termGiven(v), db::FindStart::First), m_.find(kAlias, v, db::FindStart::First));
            !e.isEmpty())
          return e;
      }
      if (chance(0.5)) {
        op = before + "addNew()";
        if (!rs_.addNew()) return QStringLiteral("addNew failed: ") + rs_.lastError();
        m_.addNew(rs_.bookmark());
      } else {
        QStringList names;
        QVariantList values;
        std::vector<Given> given;
        for (int k = between(1, 3); k > 0; --k) {
          const int c = chance(0.05) ? kAlias : writableColumn();
          const int v = anyValue();
          names << name(c);
          values << pool()[size_t(v)].value;
          given.push_back({c, v});
        }
        op = before + QStringLiteral("addNew(%1, ...)").arg(names.join(','));
        for (const Given& g : given) op += QStringLiteral(" %1").arg(pool()[size_t(g.value)].label);
        const bool got = rs_.addNew(names, values);
        m_.addNew(rs_.bookmarkAt(rs_.recordCount() - 1));
        bool want = true;
        for (const Given& g : given) want = want && m_.setValue(g.column, g.value);
        if (QString e = answer("addNew", got, want); !e.isEmpty()) return e;
      }
      const qint64 temp = m_.rows.back().mark;
      if (temp >= 0) return QStringLiteral("a new row's bookmark %1 is not below 0").arg(temp);
      if (QString e = claimMark(int(m_.rows.size()) - 1, temp); !e.isEmpty() || !lookUp) return e;
      const int added = int(m_.rows.size()) - 1;
      op += immediate ? "; update()" : "; updateBatch()";
      if (QString e = immediate ? failedWithReason(rs_.update(), m_.update(), "update")
                                : failedWithReason(rs_.updateBatch(), m_.pendingCount() == 0 || m_.writePending(), "updateBatch");
          !e.isEmpty())
        return e;
      if (!m_.live(added) || m_.rows[size_t(added)].state == Row::New) return {};
      if (QString e = compare(); !e.isEmpty()) return e;
      const int v = heldTerm(m_.rows[size_t(added)].values[kAlias]);
      op += QStringLiteral("; find(行号, %1, First)").arg(termLabel(v));
      return answer("find", rs_.find(name(kAlias), termGiven(v), db::FindStart::First), m_.find(kAlias, v, db::FindStart::First));
    }
    case DeleteCurrent:
      op = "deleteCurrent()";
      return answer("deleteCurrent", rs_.deleteCurrent(), m_.deleteCurrent());
    case DeleteRows: {
      std::vector<qint64> marks;
      const int n = chance(0.8) ? between(1, 5) : between(1, std::max(1, m_.size() / 3));
      for (int k = 0; k < n; ++k) marks.push_back(anyBookmark());
      op = QStringLiteral("deleteRows(%1 bookmarks: %2%3)")
               .arg(n)
               .arg(marks.front())
               .arg(n > 1 ? QStringLiteral(", ...") : QString());
      const QList<Bookmark> list(marks.begin(), marks.end());
      if (QString e = answer("deleteRows (refusals)", int(rs_.deleteRows(list).size()), m_.deleteRows(marks)); !e.isEmpty())
        return e;
      // Often a move at once: it goes on from where the last row deleted stood.
      if (!chance(0.5)) return {};
      const int offset = chance(0.5) ? 1 : chance(0.5) ? -1 : between(-3, 3);
      op += QStringLiteral("; move(%1)").arg(offset);
      return answer("move", rs_.move(offset), m_.move(offset));
    }
    case UpdateBatch: {
      QString outside;
      if (chance(0.3)) {  // another connection writes a row with pending changes first
        if (QString e = externalUpdateOfPending(outside); !e.isEmpty()) return e;
      }
      op = outside + "updateBatch()";
      if (QString e = failedWithReason(rs_.updateBatch(), m_.pendingCount() == 0 || m_.writePending(), "updateBatch");
          !e.isEmpty())
        return e;
      return chance(0.5) ? refilter(op) : QString();
    }
    case CancelBatch: {
      // Mostly a filter on a column with a pending change first, and on the
      // value it goes back to after: an index built over pending values.
      int changed = -1, c = -1;
      for (int r = 0; r < int(m_.rows.size()) && changed < 0; ++r)
        if (m_.rows[size_t(r)].state == Row::Changed && chance(0.3)) changed = r;
      if (changed >= 0) {
        const Row& row = m_.rows[size_t(changed)];
        for (int k = 1; k < kCols && c < 0; ++k)
          if (!sameValue(row.before[k], row.values[k])) c = k;
      }
      op.clear();
      if (c > 0 && chance(0.7)) {
        const int v = termValue(c, changed);
        op = QStringLiteral("setFilter(%1 = %2); ").arg(name(c), termLabel(v));
        if (!rs_.setFilter({{name(c), termGiven(v)}})) return QStringLiteral("setFilter refused: ") + rs_.lastError();
        m_.setFilter({{name(c), termGiven(v)}}, {v});
        lastTermColumn_ = c;
        if (QString e = compare(); !e.isEmpty()) return e;
      }
      op += "cancelBatch()";
      rs_.cancelBatch();
      m_.cancelBatch();
      if (c > 0 && changed >= 0 && m_.live(changed)) {
        const int v = termValue(c, changed);
        op += QStringLiteral("; setFilter(%1 = %2)").arg(name(c), termLabel(v));
        if (QString e = compare(); !e.isEmpty()) return e;
        if (!rs_.setFilter({{name(c), termGiven(v)}})) return QStringLiteral("setFilter refused: ") + rs_.lastError();
        m_.setFilter({{name(c), termGiven(v)}}, {v});
        return {};
      }
      return chance(0.5) ? refilter(op) : QString();
    }
    case WriteValues: {
      // Rows of the view: a few, a share written in statements of many
      // rows, a large share written in one, or all of them; each changing
      // one set of columns, two in turn, or sets of its own; or the wide set
      // of this seed on every row, then a part of it of each row's own: many
      // different sets of four columns or more under the union of a set
      // written whole just before.
      std::vector<int> rows;
      for (int p = 0; p < m_.size(); ++p)
        if (m_.rows[size_t(m_.view[size_t(p)])].state != Row::New || immediate) rows.push_back(m_.view[size_t(p)]);
      std::shuffle(rows.begin(), rows.end(), rng_);
      const int shape = pick(4);
      const int share = shape == 3 ? 6 + pick(4) : pick(10);
      int n = share < 4 ? between(1, 6) : share < 6 ? between(64, 255) : share < 9 ? between(256, int(rows.size())) : int(rows.size());
      n = std::min<int>(n, int(rows.size()));
      rows.resize(size_t(n));
      std::sort(rows.begin(), rows.end());
      const auto sortedOrAny = [&] {
        if (!m_.sort.isEmpty() && chance(0.4)) {
          const int c = columnOf(m_.sort[pick(int(m_.sort.size()))].field);
          if (c > kAlias) return c;
        }
        return writableColumn();
      };
      const std::vector<int> first{sortedOrAny()}, second{sortedOrAny(), writableColumn()};
      op.clear();
      for (int round = shape == 3 ? 0 : 1; round < 2; ++round) {
        std::vector<std::pair<qint64, Given>> cells;
        for (size_t i = 0; i < rows.size(); ++i) {
          std::vector<int> cols = shape == 0 ? first : shape == 1 ? (i % 2 ? second : first) : std::vector<int>{};
          if (shape == 2)
            for (int c = 1; c < kCols; ++c)
              if (chance(0.4)) cols.push_back(c);
          if (shape == 3 && round == 0) cols = wideSet_;
          if (shape == 3 && round == 1)
            while (cols.empty())
              for (int c : wideSet_)
                if (chance(0.5)) cols.push_back(c);
          // The set written whole changes every column of it in every row,
          // so that each row's UPDATE is that of the whole set.
          for (int c : cols) {
            int v = acceptedValue(c);
            while (round == 0 && sameValue(stored(v, c), m_.rows[size_t(rows[i])].values[c])) v = acceptedValue(c);
            cells.push_back({m_.rows[size_t(rows[i])].mark, {c, v}});
          }
        }
        if (round == 1) {
          if (!cells.empty() && chance(0.15)) {  // one value the table refuses
            const Given bad = refusedValue();
            cells[size_t(pick(int(cells.size())))].second = bad;
          }
          if (!cells.empty() && chance(0.1))  // a field given twice: the last value counts
            cells.push_back({cells.front().first, {cells.front().second.column, acceptedValue(cells.front().second.column)}});
          if (chance(0.1)) cells.push_back({anyBookmark(), {chance(0.9) ? writableColumn() : between(-1, kCols), acceptedValue(1)}});
          if (!rows.empty() && chance(0.3)) {  // another connection writes one of the rows first
            QString outside;
            if (QString e = externalWrite(outside, m_.rows[size_t(rows[size_t(pick(int(rows.size())))])].rowid); !e.isEmpty())
              return e;
            op += outside + "; ";
          }
        }
        op += QStringLiteral("writeValues(%1 cells of %2 rows, %3)")
                  .arg(cells.size())
                  .arg(rows.size())
                  .arg(shape == 0   ? "one set of columns"
                       : shape == 1 ? "two sets in turn"
                       : shape == 2 ? "sets of their own"
                       : round == 0 ? "the wide set"
                                    : "parts of the wide set");
        std::vector<db::Recordset::CellWrite> writes;
        for (const auto& [bm, g] : cells) writes.push_back({bm, g.column, pool()[size_t(g.value)].value});
        if (QString e = failedWithReason(rs_.writeValues(writes), m_.writeValues(cells), "writeValues"); !e.isEmpty())
          return e;
        if (round == 0) op += "; ";
      }
      return chance(0.5) ? refilter(op) : QString();
    }
    case AddRows: {
      std::vector<std::vector<int>> given;
      const int n = chance(0.8) ? between(0, 5) : between(40, 300);
      for (int k = 0; k < n; ++k) {
        std::vector<int> row{0};  // 行号: Null
        const int width = chance(0.97) ? between(1, kCols) : kCols + 1;
        for (int c = 1; c < width; ++c) row.push_back(acceptedValue(std::min(c, kCols - 1)));
        if (chance(0.01)) row[0] = labelled("int 9");  // a rowid given: refused
        given.push_back(row);
      }
      if (!given.empty() && chance(0.25)) {  // a row the table refuses
        std::vector<int>& row = given[size_t(pick(int(given.size())))];
        const Given bad = refusedValue();
        if (row.size() <= size_t(bad.column)) row.resize(size_t(bad.column) + 1, 0);
        row[size_t(bad.column)] = bad.value;
      }
      op = QStringLiteral("addRows(%1 rows)").arg(n);
      QList<QVariantList> values;
      for (const auto& row : given) {
        QVariantList v;
        for (int value : row) v << pool()[size_t(value)].value;
        values << v;
      }
      const bool got = rs_.addRows(values);
      if (QString e = failedWithReason(got, m_.addRows(given), "addRows"); !e.isEmpty()) return e;
      return {};
    }
    case Filter: {
      db::Filter terms;
      std::vector<int> values;
      const bool again = !m_.filter.isEmpty() && chance(0.25);  // the same filter once more
      const int n = again ? 0 : chance(0.2) ? 0 : chance(0.75) ? 1 : 2;
      if (again) {
        terms = m_.filter;
        values = m_.filterValues;
      }
      const int from = someRow();  // the terms match it
      for (int k = 0; k < n; ++k) {
        const int c = termColumn();
        const int v = termValue(c, from);
        lastTermColumn_ = c;
        terms.append({name(c), termGiven(v)});
        values.push_back(v);
      }
      QStringList shown;
      for (int k = 0; k < terms.size(); ++k) shown << QStringLiteral("%1 = %2").arg(terms[k].field, termLabel(values[size_t(k)]));
      if (terms.isEmpty() && chance(0.5)) {
        op = "clearFilter()";
        rs_.clearFilter();
      } else {
        op = QStringLiteral("setFilter(%1)").arg(shown.join(QStringLiteral(" and ")));
        if (!rs_.setFilter(terms)) return QStringLiteral("setFilter refused: ") + rs_.lastError();
      }
      m_.setFilter(terms, values);
      return {};
    }
    case Sort: {
      db::Sort keys;
      const int n = chance(0.15) ? 0 : between(1, 3);
      QStringList shown;
      for (int k = 0; k < n; ++k) {
        db::SortKey key;
        key.field = name(pick(kCols));
        key.descending = chance(0.35);
        key.byNumber = chance(0.2);
        keys.append(key);
        shown << key.field + (key.descending ? " desc" : "") + (key.byNumber ? " by number" : "");
      }
      const bool asText = n > 0 && chance(0.2);
      if (asText)
        for (db::SortKey& k : keys) k.byNumber = false;
      if (n == 0 && chance(0.5)) {
        op = "clearSort()";
        rs_.clearSort();
      } else {
        QStringList text;
        for (const db::SortKey& k : keys) text << k.field + (k.descending ? " DESC" : "");
        op = asText ? QStringLiteral("setSort(\"%1\")").arg(text.join(", ")) : QStringLiteral("setSort(%1)").arg(shown.join(", "));
        if (!(asText ? rs_.setSort(text.join(", ")) : rs_.setSort(keys))) return QStringLiteral("setSort refused: ") + rs_.lastError();
      }
      m_.setSort(keys);
      return {};
    }
    case Find: {
      const int c = termColumn();
      lastTermColumn_ = c;
      const int v = termValue(c, someRow());
      const db::FindStart start = db::FindStart(pick(3));
      op = QStringLiteral("find(%1, %2, %3)")
               .arg(name(c), termLabel(v))
               .arg(start == db::FindStart::Current ? "Current" : start == db::FindStart::Next ? "Next" : "First");
      return answer("find", rs_.find(name(c), termGiven(v), start), m_.find(c, v, start));
    }
    case Requery:
      op = "requery()";
      return failedWithReason(rs_.requery(), m_.requery(), "requery");
    case Resync: {
      // Mostly another connection writes a row of the view first, now and
      // then in a column looked through just before (its index built over
      // the value the row then held); after the resync the view is looked
      // through again, by the same filter or by that column.
      QString outside;
      int c = -1, r = -1;
      // Sorted, a row or two more of the view written first: a value moved
      // past another's in the order is what the resync's view must show.
      const int sortedWrites = m_.sort.isEmpty() || m_.view.empty() || !chance(0.5) ? 0 : between(1, 2);
      for (int more = sortedWrites; more > 0; --more) {
        QString written;
        if (QString e = externalWrite(written, m_.rows[size_t(m_.view[size_t(pick(m_.size()))])].rowid); !e.isEmpty()) return e;
        outside += written + "; ";
      }
      if (!m_.view.empty() && chance(0.5)) {
        r = m_.view[size_t(pick(m_.size()))];
        if (chance(0.5)) {
          c = lastTermColumn_ > kAlias && chance(0.5) ? lastTermColumn_ : writableColumn();
          const int v = termValue(c, r);
          outside = QStringLiteral("find(%1, %2, First); ").arg(name(c), termLabel(v));
          if (QString e = answer("find", rs_.find(name(c), termGiven(v), db::FindStart::First), m_.find(c, v, db::FindStart::First));
              !e.isEmpty())
            return e;
        }
        QString written;
        if (QString e = externalWrite(written, m_.rows[size_t(r)].rowid, c); !e.isEmpty()) return e;
        outside += written + "; ";
      }
      // Batch: rows deleted before the current row, whose deletes the
      // resync drops: they come back ahead of it.
      if (!immediate && m_.size() > 2 && chance(0.8)) {
        int stays = between(1, m_.size() - 1);  // the row then made current
        for (int k = between(1, 3); k > 0 && stays > 0; --k) {
          const int p = pick(stays);
          outside += QStringLiteral("setAbsolutePosition(%1); deleteCurrent(); ").arg(p);
          if (QString e = answer("setAbsolutePosition", rs_.setAbsolutePosition(p), m_.setAbsolutePosition(p)); !e.isEmpty()) return e;
          const bool deleted = m_.deleteCurrent();
          if (QString e = answer("deleteCurrent", rs_.deleteCurrent(), deleted); !e.isEmpty()) return e;
          if (deleted) --stays;
        }
        outside += QStringLiteral("setAbsolutePosition(%1); ").arg(stays);
        if (QString e = answer("setAbsolutePosition", rs_.setAbsolutePosition(stays), m_.setAbsolutePosition(stays)); !e.isEmpty()) return e;
      }
      op = outside + "resync()";
      if (QString e = failedWithReason(rs_.resync(), m_.resync(), "resync"); !e.isEmpty()) return e;
      if (c > kAlias && m_.live(r) && chance(0.7)) {
        if (QString e = compare(); !e.isEmpty()) return e;
        const int v = termValue(c, r);
        op += QStringLiteral("; setFilter(%1 = %2)").arg(name(c), termLabel(v));
        if (!rs_.setFilter({{name(c), termGiven(v)}})) return QStringLiteral("setFilter refused: ") + rs_.lastError();
        m_.setFilter({{name(c), termGiven(v)}}, {v});
        lastTermColumn_ = c;
        return {};
      }
      // The view built next orders rows written outside by what they hold now.
      return chance(sortedWrites > 0 ? 0.8 : 0.5) ? refilter(op) : QString();
    }
    case Transaction:
      op = "transaction()";
      transactionLeft_ = between(3, 15);
      m_.committed = m_.table;
      return failedWithReason(rs_.transaction(), true, "transaction");
    case External:
      return externalWrite(op);
    case Reopen: {
      rs_.close();
      m_.reopen();
      if (chance(0.5)) m_.mode = immediate ? LockMode::Batch : LockMode::Immediate;
      op = QStringLiteral("close(); open(%1)").arg(m_.mode == LockMode::Immediate ? "Immediate" : "Batch");
      if (!rs_.open(path_, "t", m_.mode)) return QStringLiteral("open failed: ") + rs_.lastError();
      return {};
    }
    case EditDown:
      return editDown(op);
    case FreedRowid:
      return freedRowid(op);
    case GoneRowsRowid:
      return goneRowsRowid(op);
    case Grid:
      return gridStep(op);
    case kOps:
      break;
  }
  return {};
}

int stepsFor(int rows) { return rows < 40 ? 260 : rows < 500 ? 160 : rows < 2000 ? 90 : 30; }

std::optional<Divergence> Run::go() {
  Divergence d;
  d.seed = seed_;
  if (!makeTable()) {
    d.what = QStringLiteral("the table could not be made: ") + outside_.lastError();
    return d;
  }
  QObject::connect(&rs_, &Recordset::errorOccurred, [this] { ++signalled_; });
  watchSignals();
  gridModel_ = std::make_unique<db::RecordsetModel>(&rs_);
  watchModel();
  testModelWhileSmall();
  showGrid();
  d.operation = QStringLiteral("open(%1, %2 rows%3%4)")
                    .arg(m_.mode == LockMode::Immediate ? "Immediate" : "Batch")
                    .arg(rowCount_)
                    .arg(far_ ? ", a row at 2^40" : "")
                    .arg(m_.withDefault ? ", 数 DEFAULT 5" : "");
  if (!rs_.open(path_, "t", m_.mode)) {
    d.what = QStringLiteral("open failed: ") + rs_.lastError();
    return d;
  }
  m_.reopen();
  m_.resets = 1;  // open alone
  for (const auto& [key, values] : m_.table) noteMark(key);
  QStringList trail;
  d.what = compare();
  const int steps = stepsFor(rowCount_);
  // Every step on the error output, for following one seed's run.
  const bool trace = qEnvironmentVariableIsSet("MEET_RECORDSET_CHECK_TRACE");
  if (trace) qInfo("seed %llu: %s", seed_, qPrintable(d.operation));
  for (int s = 1; s <= steps && d.what.isEmpty(); ++s) {
    trail << QStringLiteral("%1: %2").arg(d.step).arg(d.operation);
    if (trail.size() > 12) trail.removeFirst();
    d.step = s;
    d.operation.clear();
    testModelWhileSmall();
    d.what = step(d.operation);
    if (trace) qInfo("%d: %s (%d rows in view)", s, qPrintable(d.operation), m_.size());
    if (d.what.isEmpty()) d.what = compare();
    if (d.what.isEmpty()) d.what = gridAgrees();
    if (d.what.isEmpty()) d.what = modelAgrees();
    if (d.what.isEmpty()) d.what = toldAgrees();
    if (d.what.isEmpty()) d.what = viewAgrees();
    if (d.what.isEmpty() && s % 20 == 0) d.what = compareReadOnly();
  }
  if (d.what.isEmpty()) return std::nullopt;
  d.trail = trail.join('\n');
  return d;
}

}  // namespace

std::optional<Divergence> checkSeed(quint64 seed) {
  heldTerms().clear();
  ModelTesterReports reports;
  std::optional<Divergence> d;
  {
    Run run(seed);
    d = run.go();
  }
  return d;
}

ModelTesterReports::ModelTesterReports() {
  testerReports().clear();
  passedOn = qInstallMessageHandler(takeTesterReports);
}

ModelTesterReports::~ModelTesterReports() {
  qInstallMessageHandler(passedOn);
  passedOn = nullptr;
}

QStringList ModelTesterReports::taken() const { return testerReports(); }

// A sanitizer's build runs each step many times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSeeds = 60;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr int kSeeds = 60;
#else
constexpr int kSeeds = 150;
#endif
#else
constexpr int kSeeds = 150;
#endif

std::vector<quint64> seedsToCheck() {
  bool ok = false;
  const quint64 one = qEnvironmentVariable("MEET_RECORDSET_CHECK_SEED").toULongLong(&ok);
  if (ok) return {one};
  const int count = qEnvironmentVariableIntValue("MEET_RECORDSET_CHECK_RUNS", &ok);
  std::vector<quint64> seeds;
  for (int s = 1; s <= (ok && count > 0 ? count : kSeeds); ++s) seeds.push_back(quint64(s));
  return seeds;
}

QString describe(const Divergence& d) {
  return QStringLiteral(
             "seed %1 (rerun with MEET_RECORDSET_CHECK_SEED=%1), step %2: %3\n  %4\nthe steps before it:\n%5")
      .arg(d.seed)
      .arg(d.step)
      .arg(d.operation, d.what, d.trail);
}

}  // namespace dbcheck
