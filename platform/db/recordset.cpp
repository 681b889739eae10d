#include "platform/db/recordset.h"

#include <QCoreApplication>
#include <QHash>
#include <QSignalBlocker>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/value_rules.h"
#include "platform/text/chinese_order.h"
#include "platform/text/text_hash.h"

namespace db {

// A build for the seeded check's own test plants faults in the fast paths,
// one at a time as that test switches them on, to show the check finds each.
// Every other build compiles the plain code alone.
#ifdef MEET_RECORDSET_PLANTED
namespace planted {
int fault = 0;
}
#define MEET_PLANTED(n) (::db::planted::fault == (n))
#else
#define MEET_PLANTED(n) false
#endif

using namespace detail;

namespace {

enum class RowState : quint8 { Stored, Changed, New, Deleted, Gone };

struct Row {
  qint64 key = 0;          // its bookmark: the rowid when above 0, see Impl::keyOf
  QVariantList values;
  // The stored value of each column changed since the row was last written
  // (a copy of the whole row would cost more than the change itself).
  std::vector<std::pair<int, QVariant>> original;
  RowState state = RowState::Stored;
};

// Rows with changes not written, as a flag per row: a bulk step marks every
// row of a city's table, which in an ordered tree cost a node allocated and
// linked for each. Walked in row order from the lowest row marked.
class PendingRows {
 public:
  void insert(int r) {
    if (size_t(r) >= flags_.size()) flags_.resize(size_t(r) + 1, 0);
    if (flags_[size_t(r)]) return;
    flags_[size_t(r)] = 1;
    ++count_;
    low_ = std::min(low_, size_t(r));
  }
  void erase(int r) {
    if (size_t(r) >= flags_.size() || !flags_[size_t(r)]) return;
    flags_[size_t(r)] = 0;
    --count_;
  }
  bool contains(int r) const { return r >= 0 && size_t(r) < flags_.size() && flags_[size_t(r)]; }
  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  void clear() {
    if (count_ == 0 && low_ == kNone) return;
    std::fill(flags_.begin() + std::ptrdiff_t(std::min(low_, flags_.size())), flags_.end(), char(0));
    count_ = 0;
    low_ = kNone;
  }
  // The lowest row marked; the set must not be empty.
  int first() {
    while (!flags_[low_]) ++low_;
    return int(low_);
  }
  template <typename F>
  void forEach(F f) const {
    if (count_ == 0) return;
    for (size_t r = low_ + (MEET_PLANTED(18) ? 1 : 0); r < flags_.size(); ++r)
      if (flags_[r]) f(int(r));
  }

 private:
  static constexpr size_t kNone = size_t(-1);
  std::vector<char> flags_;
  size_t count_ = 0;
  size_t low_ = kNone;  // no row marked lies below it
};

// Rows by equality key of one column. Entries are only ever added; a row whose
// value changed stays in its old bucket until the index is rebuilt, so every
// hit is checked against the row's current value while `stale` is non-zero.
struct ColumnIndex {
  text::TextMap<std::vector<int>> buckets;
  qsizetype stale = 0;
};

// What a written row brings back from the database, applied to the working
// copy only after the whole write succeeded.
struct Written {
  int row = -1;
  qint64 rowid = 0;
  QVariantList reread;
};

const Field kNoField;

QString sqlText(const QSqlError& e) {
  const QString t = e.text().trimmed();
  return t.isEmpty() ? QStringLiteral("未知错误") : t;
}

// The number a text begins with: leading blanks skipped, an optional sign,
// digits with at most one decimal point; 0 when it begins with none.
double leadingNumber(const QString& text) {
  int i = 0;
  const int n = int(text.size());
  while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
  const int start = i;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
  bool digits = false, point = false;
  for (; i < n; ++i) {
    if (text[i].isDigit() && text[i].unicode() < 128) digits = true;
    else if (text[i] == u'.' && !point) point = true;
    else break;
  }
  if (!digits) return 0;
  return QStringView(text).mid(start, i - start).toDouble();
}

// The text of a driver error as QSqlError::text() gives it: SQLite's
// message, then what the driver was doing.
QString driverError(sqlite3* handle, const char* doing) {
  const QString database = QString(reinterpret_cast<const QChar*>(sqlite3_errmsg16(handle)));
  const QString driver = QCoreApplication::translate("QSQLiteResult", doing);
  QString t = database;
  if (!database.isEmpty() && !driver.isEmpty() && !database.endsWith(u'\n')) t += u' ';
  t += driver;
  t = t.trimmed();
  return t.isEmpty() ? QStringLiteral("未知错误") : t;
}

// Why a step of `s` that gave `rc` found no row, as the driver tells it: it
// asks for the message after resetting the statement on a plain error,
// before that on any other.
QString fetchError(sqlite3* handle, sqlite3_stmt* s, int rc) {
  if (rc == SQLITE_ERROR || rc == SQLITE_CONSTRAINT) sqlite3_reset(s);
  return driverError(handle, "Unable to fetch row");
}

// Whether the file keeps its texts in UTF-16 rather than SQLite's usual UTF-8.
bool storesUtf16(sqlite3* handle) {
  sqlite3_stmt* s = nullptr;
  bool utf16 = false;
  if (sqlite3_prepare_v2(handle, "pragma encoding", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
    const char* e = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    utf16 = e && qstrnicmp(e, "UTF-16", 6) == 0;
  }
  sqlite3_finalize(s);
  return utf16;
}

// The values of a statement's rows, straight from SQLite, each as the Qt
// driver makes it by the value's storage class: INTEGER a qlonglong, FLOAT a
// double, TEXT a QString, BLOB a QByteArray (null when empty) and NULL a
// null QVariant. Reading through the driver copied every value three times
// and had SQLite turn every text into UTF-16 first.
class RowReader {
 public:
  RowReader(sqlite3_stmt* statement, int first, int count, bool utf16)
      : s_(statement), first_(first), count_(count), available_(sqlite3_column_count(statement)),
        utf16_(utf16), seen_(std::size_t(count)) {}

  // Puts the values of the current row into `into` (`count` of them; a
  // column the statement lacks is an invalid QVariant).
  void read(QVariantList& into) {
    into = QVariantList(count_);  // room for exactly these (growing would double it)
    QVariant* v = into.data();
    for (int c = 0; c < count_; ++c) {
      const int i = first_ + c;
      if (i >= available_) {
        v[c] = QVariant();
        continue;
      }
      switch (sqlite3_column_type(s_, i)) {
        case SQLITE_INTEGER: v[c] = QVariant(qlonglong(sqlite3_column_int64(s_, i))); break;
        case SQLITE_FLOAT: v[c] = QVariant(sqlite3_column_double(s_, i)); break;
        case SQLITE_BLOB: {
          const char* b = static_cast<const char*>(sqlite3_column_blob(s_, i));
          v[c] = QVariant(QByteArray(b, sqlite3_column_bytes(s_, i)));
          break;
        }
        case SQLITE_NULL: v[c] = QVariant(); break;
        default: v[c] = QVariant(text(c)); break;
      }
    }
  }

 private:
  // Texts that repeat down a column (a unit, a gender, an event) are made
  // once and shared by every row holding them: fewer allocations to make and
  // to free again. A column of mostly different texts stops looking.
  // Keyed by the stored bytes, hashed by the standard library's byte hash
  // (Qt's seeded one costs more than making the text again on some
  // processors).
  struct BytesHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view b) const noexcept { return std::hash<std::string_view>{}(b); }
  };
  struct Seen {
    std::unordered_map<std::string, QString, BytesHash, std::equal_to<>> texts;
    qsizetype asked = 0;
    bool on = true;
  };

  // Qt decodes UTF-8 as SQLite does, except that it drops a byte order mark
  // at the start, SQLite turns U+FFFE and U+FFFF into U+FFFD, and the two
  // mark malformed bytes differently (Qt always with U+FFFD). Such a text is
  // left to SQLite, so that a value reads exactly as through the driver.
  static bool decodedAlike(const char* p, int n, const QString& t) {
    if (n >= 3 && uchar(p[0]) == 0xEF && uchar(p[1]) == 0xBB && uchar(p[2]) == 0xBF) return false;
    for (const QChar ch : t)
      if (ch.unicode() >= 0xFFFD) return false;
    return true;
  }

  static std::size_t sharedBytes(int n) { return MEET_PLANTED(13) ? std::min<std::size_t>(std::size_t(n), 12) : std::size_t(n); }

  QString text(int c) {
    const int i = first_ + c;
    if (!utf16_) {
      // The stored bytes as they are: asked for as text, SQLite would copy
      // every value only to end it with a zero byte.
      const char* p = static_cast<const char*>(sqlite3_column_blob(s_, i));
      const int n = sqlite3_column_bytes(s_, i);
      if (n == 0) return QString::fromUtf8("", 0);  // empty, not null
      if (p) {
        Seen& seen = seen_[std::size_t(c)];
        if (seen.on) {
          ++seen.asked;
          const auto it = seen.texts.find(std::string_view(p, sharedBytes(n)));
          if (it != seen.texts.end()) return it->second;
        }
        QString t = QString::fromUtf8(p, n);
        if (decodedAlike(p, n, t)) {
          if (seen.on) {
            seen.texts.emplace(std::string(p, sharedBytes(n)), t);
            if (seen.texts.size() > 4096 && qsizetype(seen.texts.size()) * 4 > seen.asked) {
              seen.on = false;
              seen.texts = {};
            }
          }
          return t;
        }
      }
    }
    const auto* u = static_cast<const QChar*>(sqlite3_column_text16(s_, i));
    return QString(u, sqlite3_column_bytes16(s_, i) / qsizetype(sizeof(QChar)));
  }

  sqlite3_stmt* s_;
  int first_, count_, available_;
  bool utf16_;
  std::vector<Seen> seen_;
};

// The distinct texts of one column, each numbered once in the order first
// met: a table of numbers into the list, open addressing over the texts'
// byte hash, sized once for every row. A map of nodes would make, copy and
// free one text per row of a column of mostly different texts.
class DistinctTexts {
 public:
  explicit DistinctTexts(std::size_t rows) {
    std::size_t size = 64;
    while (size < rows * 2) size *= 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
  }
  int idOf(const QString& t) {
    const std::size_t h = text::TextHash{}(t);
    const quint32 tag = quint32(h >> 32) | 1u;
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (slot.tag == 0) {
        slot = Slot{tag, int(texts.size())};
        texts.append(t);
        return slot.id;
      }
      if (slot.tag == tag) {
        const QString& known = texts.at(slot.id);
        // A text shared between rows is the same text without looking.
        if ((known.constData() == t.constData() && known.size() == t.size()) || known == t) return slot.id;
      }
    }
  }
  QStringList texts;

 private:
  struct Slot {
    quint32 tag = 0;
    int id = -1;
  };
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

// Rows by key. A table's keys are its rowids, mostly 1..n with the gaps of
// rows deleted, and they index an array straight: in a hash of a city's
// 200,000 rows every lookup waits on memory for its bucket. A key far past
// the rows held, or a new row's temporary negative key, goes to a hash.
class KeyIndex {
 public:
  void clear() {
    dense_.clear();
    sparse_.clear();
    count_ = 0;
  }
  void reserve(std::size_t rows) { dense_.reserve(std::size_t(limit(qint64(rows)))); }
  void insert(qint64 key, int row) {
    if (key >= 0 && key < limit(count_ + 1)) {
      if (key >= qint64(dense_.size())) dense_.resize(std::size_t(key) + 1, -1);
      int& at = dense_[std::size_t(key)];
      if (at < 0 && !sparse_.remove(key)) ++count_;
      at = row;
      return;
    }
    if (!takeDense(key) && !sparse_.contains(key)) ++count_;
    sparse_.insert(key, row);
  }
  void remove(qint64 key) {
    if (takeDense(key) || sparse_.remove(key)) --count_;
  }
  // The row of `key`, or -1.
  int find(qint64 key) const {
    if (key >= 0 && key < qint64(dense_.size())) {
      const int at = dense_[std::size_t(key)];
      if (at >= 0 || sparse_.isEmpty() || MEET_PLANTED(7)) return at;
    }
    return sparse_.value(key, -1);
  }

 private:
  // Keys below this go in the array: room for twice the rows and some.
  static qint64 limit(qint64 rows) { return 2 * rows + 4096; }
  bool takeDense(qint64 key) {
    if (key < 0 || key >= qint64(dense_.size()) || dense_[std::size_t(key)] < 0) return false;
    dense_[std::size_t(key)] = -1;
    return true;
  }
  std::vector<int> dense_;  // row by key, -1 for none
  QHash<qint64, int> sparse_;
  qint64 count_ = 0;
};

}  // namespace

struct Recordset::Impl {
  Recordset* q = nullptr;
  Database db;
  QString conn, table, querySql;
  QVariantList queryBinds;
  LockMode lock = LockMode::ReadOnly;
  bool isOpen = false;
  bool isQuery = false;

  QVector<Field> fields;
  QVector<Affinity> aff;
  QHash<QString, int> byName;  // ASCII-lowered name -> column
  int aliasCol = -1;           // INTEGER PRIMARY KEY column, filled by the database
  bool hasDefaults = false;

  std::vector<Row> rows;
  std::vector<qint64> rank;    // per row: place in the sort (load order without one)
  qint64 nextRank = 0;
  std::vector<char> sortedColumn;  // per column: a key of the sort
  bool ranksStale = false;     // a sorted value changed or a row came since the ranks were made
  // A row's key is its bookmark: its rowid when that is above 0, else one
  // below 0 handed out once (a new row's, a rowid of 0 or below).
  KeyIndex rowByKey;
  QHash<qint64, qint64> keyAlias;  // temporary key of a written new row -> its key now
  QHash<qint64, qint64> rowidOfKey;  // key below 0 of a stored row -> its rowid
  QHash<qint64, qint64> keyOfRowid;  // rowid of 0 or below -> its key, while open
  qint64 nextTemp = -1;

  std::vector<int> view;       // rows in the view, in view order
  mutable std::vector<int> posInView;
  mutable bool posDirty = true;
  int pos = 0;                 // -1 bof, view.size() eof
  bool onDeleted = false;      // the current row was deleted; it sat before `pos`
  mutable int walkAt = -1;     // the view position last read or set

  Filter filter;
  Sort sort;
  mutable std::vector<std::unique_ptr<ColumnIndex>> index;
  PendingRows pending;         // rows with changes not written
  QString error;

  // ---- helpers ----
  int n() const { return fields.size(); }
  bool live(int r) const {
    return rows[r].state != RowState::Deleted && rows[r].state != RowState::Gone;
  }
  int curRow() const {
    if (onDeleted || pos < 0 || pos >= int(view.size())) return -1;
    return view[pos];
  }
  int curPosition() const { return curRow() < 0 ? -1 : pos; }
  // The rowid of a stored row, as the table knows it.
  qint64 rowidOf(int r) const {
    const qint64 key = rows[size_t(r)].key;
    return key > 0 ? key : rowidOfKey.value(key);
  }
  // The key of the stored row `rowid`.
  qint64 keyOf(qint64 rowid) {
    if (rowid > 0) return rowid;
    auto it = keyOfRowid.constFind(rowid);
    if (it != keyOfRowid.constEnd()) return *it;
    const qint64 key = nextTemp--;
    keyOfRowid.insert(rowid, key);
    rowidOfKey.insert(key, rowid);
    return key;
  }
  qint64 curKey() const {
    const int r = curRow();
    return r < 0 ? 0 : rows[r].key;
  }
  bool fail(const QString& text) {
    error = text;
    return false;
  }
  QString tname() const { return table.isEmpty() ? QStringLiteral("查询") : table; }

  void rebuildPos() const {
    posInView.assign(rows.size(), -1);
    for (int i = 0; i < int(view.size()); ++i) posInView[view[i]] = i;
    posDirty = false;
  }
  int posOfRow(int r) const {
    if (posDirty || posInView.size() != rows.size()) rebuildPos();
    return r >= 0 && r < int(posInView.size()) ? posInView[r] : -1;
  }
  int rowOfKey(Bookmark bm) const {
    if (bm == kNoBookmark) return -1;
    auto a = keyAlias.constFind(bm);
    if (a != keyAlias.constEnd()) bm = *a;
    return rowByKey.find(bm);
  }

  void setPos(int p, bool ghost = false) {
    const int before = curPosition();
    const bool wasGhost = onDeleted;
    pos = p;
    onDeleted = ghost;
    if (before != curPosition() || wasGhost != ghost || ghost) emit q->currentChanged(curPosition());
  }

  // ---- index ----
  ColumnIndex& ensureIndex(int c) const {
    if (index.size() != size_t(n())) index.resize(n());
    if (!index[c]) {
      auto ix = std::make_unique<ColumnIndex>();
      ix->buckets.reserve(rows.size() / 4 + 16);
      for (int r = 0; r < int(rows.size()); ++r) {
        if (rows[r].state == RowState::Gone) continue;
        const QString k = equalityKey(rows[r].values.at(c));
        if (!k.isEmpty()) ix->buckets[k].push_back(r);
      }
      index[c] = std::move(ix);
    }
    return *index[c];
  }
  // The row's entry under its old value stays behind, so the index is stale
  // from here on, a new value of Null (which no bucket holds) included.
  void noteValue(int c, int r, const QVariant& v) {
    noteSorted(c);
    if (size_t(c) >= index.size() || !index[c]) return;
    const QString k = equalityKey(v);
    if (!k.isEmpty()) index[c]->buckets[k].push_back(r);
    if (++index[c]->stale > qsizetype(rows.size()) + 64) {
      if (MEET_PLANTED(12)) index[c]->stale = 0;
      else index[c].reset();
    }
  }
  // A changed value of a sort column leaves the ranks behind: the next view
  // built from them (a new filter) ranks the rows again first.
  void noteSorted(int c) {
    if (size_t(c) < sortedColumn.size() && sortedColumn[size_t(c)]) ranksStale = true;
  }
  void dropIndexes() { index.clear(); }

  // Live rows whose column c has equality key `key`, in row order.
  std::vector<int> lookup(int c, const QString& key) const {
    std::vector<int> out;
    if (key.isEmpty()) return out;
    const ColumnIndex& ix = ensureIndex(c);
    auto it = ix.buckets.find(key);
    if (it == ix.buckets.end()) return out;
    out.reserve(it->second.size());
    for (int r : it->second) {
      if (!live(r)) continue;
      if (ix.stale && equalityKey(rows[r].values.at(c)) != key) continue;
      out.push_back(r);
    }
    if (ix.stale) {
      std::sort(out.begin(), out.end());
      out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    return out;
  }
  size_t bucketSize(int c, const QString& key) const {
    const ColumnIndex& ix = ensureIndex(c);
    auto it = ix.buckets.find(key);
    return it == ix.buckets.end() ? 0 : it->second.size();
  }

  // A value read or set at `position` of the view. Only a walk from one row
  // to the next is helped; a look here and there would pay for rows it never
  // reads.
  void walkTo(int position, int column) const {
    if (position == walkAt || position == walkAt + 1) prefetchAhead(view, size_t(position), column);
    walkAt = position;
  }
  // Walks over the rows in the view's order (or in any order of rows) find
  // them scattered over a city's table, far beyond the processor's caches:
  // each value read would wait for the row, then its values, then its text.
  // Those of the rows a few places on are asked for ahead, each step from
  // what the step before brought.
  void prefetchAhead(const std::vector<int>& order, size_t p, int column) const {
    if (p + 16 < order.size()) __builtin_prefetch(&rows[size_t(order[p + 16])]);
    if (p + 8 < order.size()) {
      const QVariantList& values = rows[size_t(order[p + 8])].values;
      if (column < values.size()) __builtin_prefetch(values.constData() + column);
    }
    if (p + 4 < order.size()) {
      const QVariantList& values = rows[size_t(order[p + 4])].values;
      if (column >= values.size()) return;
      const QVariant& v = values.constData()[column];
      if (v.metaType().id() == QMetaType::QString)
        __builtin_prefetch(static_cast<const QString*>(v.constData())->constData());
    }
  }

  // A walk that reads whole rows (rowValues) down a sorted view waits on
  // each row, on its values and on every text among them: all are asked for
  // ahead, as prefetchAhead does for one column.
  void walkRowTo(int position) const {
    if (position == walkAt || position == walkAt + 1) prefetchRowAhead(view, size_t(position));
    walkAt = position;
  }
  void prefetchRowAhead(const std::vector<int>& order, size_t p) const {
    if (p + 16 < order.size()) __builtin_prefetch(&rows[size_t(order[p + 16])]);
    if (p + 8 < order.size()) prefetchValues(rows[size_t(order[p + 8])].values);
    if (p + 4 < order.size()) {
      for (const QVariant& v : rows[size_t(order[p + 4])].values)
        if (v.metaType().id() == QMetaType::QString)
          __builtin_prefetch(static_cast<const QString*>(v.constData())->constData());
    }
  }

  static void prefetchValues(const QVariantList& values) {
    const char* first = reinterpret_cast<const char*>(values.constData());
    const char* end = reinterpret_cast<const char*>(values.constData() + values.size());
    for (const char* at = first; at < end; at += 64) __builtin_prefetch(at);
  }

  // ---- view ----
  // The rows' ranks are distinct and below nextRank: where they are about as
  // many as the rows, each row goes straight to its place, without a sort
  // that looks up two scattered ranks at every comparison.
  void sortByRank(std::vector<int>& v) const {
    if (v.size() > 256 && quint64(nextRank) <= 4 * quint64(v.size())) {
      std::vector<int> at(size_t(nextRank), -1);
      for (int r : v) at[size_t(rank[r])] = r;
      std::vector<int> placed;
      placed.reserve(v.size());
      for (int r : at)
        if (r >= 0) placed.push_back(r);
      if (placed.size() == v.size()) {
        v.swap(placed);
        return;
      }
    }
    std::sort(v.begin(), v.end(), [this](int a, int b) { return rank[a] < rank[b]; });
  }

  // A row's key in one sort column.
  struct SortKey {
    quint8 cls;  // 0 Null, 1 number, 2 text
    double num;
    int text;    // rank of the text among the column's texts
  };

  // `all` sorted by the columns' keys as the stable sort of computeRanks
  // sorts them, where each column's keys can be told apart by a dense place
  // (Null, then the numbers, then the texts) and the places of all columns fit
  // one 64-bit number: rows are then sorted as (number, row) pairs lying side
  // by side, the row breaking ties, instead of by a comparison that looks up
  // every column of two rows scattered over the copy. False, `all` untouched,
  // where they do not fit or a number is not one.
  static bool sortPacked(std::vector<int>& all, const std::vector<std::vector<SortKey>>& keys,
                         const std::vector<int>& textPlaces, const std::vector<int>& desc) {
    std::vector<quint64> packed(all.size(), 0);
    quint64 span = 1;  // places of the columns so far, multiplied
    std::vector<double> nums;
    for (size_t s = 0; s < keys.size(); ++s) {
      const std::vector<SortKey>& ks = keys[s];
      nums.clear();
      for (int r : all) {
        const SortKey& k = ks[size_t(r)];
        if (k.cls != 1) continue;
        if (std::isnan(k.num)) return false;
        nums.push_back(k.num);
      }
      std::sort(nums.begin(), nums.end());
      // Equal as the comparison finds them: -0 and 0 share a place.
      nums.erase(std::unique(nums.begin(), nums.end(), [](double a, double b) { return !(a < b) && !(b < a); }),
                 nums.end());
      const quint64 places = 1 + quint64(nums.size()) + quint64(textPlaces[s]);
      if (span > std::numeric_limits<quint64>::max() / places) return false;
      span *= places;
      for (size_t i = 0; i < all.size(); ++i) {
        const SortKey& k = ks[size_t(all[i])];
        quint64 place = 0;
        if (k.cls == 1)
          place = (MEET_PLANTED(16) ? 0 : 1) + quint64(std::lower_bound(nums.begin(), nums.end(), k.num) - nums.begin());
        else if (k.cls == 2)
          place = 1 + quint64(nums.size()) + quint64(k.text);
        if (desc[s]) place = places - 1 - place;
        packed[i] = packed[i] * places + place;
      }
    }
    std::vector<std::pair<quint64, int>> order(all.size());
    for (size_t i = 0; i < all.size(); ++i) order[i] = {packed[i], all[i]};
    std::sort(order.begin(), order.end());
    for (size_t i = 0; i < all.size(); ++i) all[i] = order[i].second;
    return true;
  }

  void computeRanks() {
    rank.assign(rows.size(), 0);
    ranksStale = false;
    sortedColumn.assign(size_t(n()), 0);
    for (const db::SortKey& k : sort) sortedColumn[size_t(byName.value(asciiLower(k.field)))] = 1;
    if (sort.isEmpty()) {
      for (size_t i = 0; i < rows.size(); ++i) rank[i] = qint64(i);
      nextRank = qint64(rows.size());
      return;
    }
    using K = SortKey;
    std::vector<int> all;
    all.reserve(rows.size());
    for (int r = 0; r < int(rows.size()); ++r)
      if (rows[r].state != RowState::Gone) all.push_back(r);
    std::vector<std::vector<K>> keys(sort.size());
    std::vector<int> textPlaces(size_t(sort.size()), 0);  // distinct text ranks per column
    std::vector<int> cols, desc;
    for (int s = 0; s < sort.size(); ++s) {
      const int c = byName.value(asciiLower(sort[s].field), -1);
      cols.push_back(c);
      desc.push_back(sort[s].descending ? 1 : 0);
      const bool numeric = isNumericAffinity(aff[c]);
      auto& ks = keys[s];
      ks.resize(rows.size());
      DistinctTexts distinct(all.size());
      for (size_t i = 0; i < all.size(); ++i) {
        prefetchAhead(all, i, c);
        const int r = all[i];
        const QVariant& v = rows[r].values.at(c);
        K k{0, 0.0, 0};
        if (!v.isNull() && v.isValid()) {
          const int id = v.metaType().id();
          const bool isNum = id == QMetaType::LongLong || id == QMetaType::Double ||
                             id == QMetaType::Int;
          if (numeric && isNum) {
            k.cls = 1;
            k.num = v.toDouble();
          } else if (sort[s].byNumber) {
            k.cls = 1;
            k.num = isNum ? v.toDouble() : leadingNumber(v.toString());
          } else {
            k.cls = 2;
            // Text is looked at where it lies; anything else as its text.
            QString converted;
            const QString& s = id == QMetaType::QString ? *static_cast<const QString*>(v.constData())
                                                        : (converted = v.toString());
            k.text = distinct.idOf(s);
          }
        }
        ks[r] = k;
      }
      // Collate each distinct text once; rows then compare by integer rank.
      const std::vector<int> textRank = text::chineseRanks(distinct.texts);
      for (int r : all)
        if (ks[r].cls == 2) ks[r].text = textRank[ks[r].text];
      textPlaces[size_t(s)] = textRank.empty() ? 0 : *std::max_element(textRank.begin(), textRank.end()) + 1;
    }
    if (sortPacked(all, keys, textPlaces, desc)) {
      for (size_t i = 0; i < all.size(); ++i) rank[all[i]] = qint64(i);
      nextRank = qint64(all.size());
      return;
    }
    std::stable_sort(all.begin(), all.end(), [&](int a, int b) {
      for (size_t s = 0; s < keys.size(); ++s) {
        const K& x = keys[s][a];
        const K& y = keys[s][b];
        int cmp = 0;
        if (x.cls != y.cls) cmp = x.cls < y.cls ? -1 : 1;
        else if (x.cls == 1) cmp = x.num < y.num ? -1 : (y.num < x.num ? 1 : 0);
        else if (x.cls == 2) cmp = x.text < y.text ? -1 : (y.text < x.text ? 1 : 0);
        if (cmp != 0) return desc[s] ? cmp > 0 : cmp < 0;
      }
      return false;
    });
    for (size_t i = 0; i < all.size(); ++i) rank[all[i]] = qint64(i);
    nextRank = qint64(all.size());
  }

  // The view from scratch: rows matching the filter, in rank order.
  void rebuildView() {
    view.clear();
    if (filter.isEmpty()) {
      view.reserve(rows.size());
      for (int r = 0; r < int(rows.size()); ++r)
        if (live(r)) view.push_back(r);
      if (!sort.isEmpty()) sortByRank(view);
    } else {
      std::vector<int> cols;
      QStringList keys;
      bool none = false;
      for (const FilterTerm& t : filter) {
        const int c = byName.value(asciiLower(t.field), -1);
        cols.push_back(c);
        keys.append(equalityKey(coerce(aff[c], t.value)));
        if (keys.back().isEmpty()) none = true;  // "= Null" matches nothing
      }
      if (!none) {
        size_t best = 0;
        for (size_t i = 1; i < cols.size(); ++i)
          if (bucketSize(cols[i], keys[int(i)]) < bucketSize(cols[best], keys[int(best)])) best = i;
        for (int r : lookup(cols[best], keys[int(best)])) {
          bool ok = true;
          for (size_t i = 0; i < cols.size() && ok; ++i)
            if (i != best) ok = equalityKey(rows[r].values.at(cols[i])) == keys[int(i)];
          if (ok) view.push_back(r);
        }
        sortByRank(view);
      }
    }
    posDirty = true;
  }

  // ---- reading ----
  bool readFields(Database& d) {
    fields.clear();
    aff.clear();
    byName.clear();
    aliasCol = -1;
    hasDefaults = false;
    bool ok = false;
    const auto info = d.select(
        QStringLiteral("select name, type, pk, dflt_value from pragma_table_info(?) order by cid"),
        {table}, &ok);
    if (!ok) return fail(QStringLiteral("读取表 %1 失败：%2").arg(table, d.lastError()));
    if (info.isEmpty()) return fail(QStringLiteral("表 %1 不存在。").arg(table));
    int pkCount = 0, pkCol = -1;
    for (const QVariantList& f : info) {
      Field fd;
      fd.name = f[0].toString();
      fd.declaredType = f[1].toString();
      const Affinity a = affinityOf(fd.declaredType);
      fd.numeric = isNumericAffinity(a);
      fd.integer = a == Affinity::Integer;
      if (f[2].toInt() > 0) {
        ++pkCount;
        pkCol = fields.size();
      }
      if (!f[3].isNull()) hasDefaults = true;
      byName.insert(asciiLower(fd.name), fields.size());
      fields.append(fd);
      aff.append(a);
    }
    if (pkCount == 1 && fields[pkCol].declaredType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) {
      aliasCol = pkCol;
      fields[pkCol].rowidAlias = true;
    }
    return true;
  }

  QString readFailure(const QString& why) const {
    const QString what = isQuery ? QStringLiteral("查询") : QStringLiteral("表 ") + table;
    return QStringLiteral("读取%1失败：%2").arg(what, why);
  }

  // Reads every row of the source into `out`; the working copy is untouched.
  bool readRows(Database& d, std::vector<Row>& out) {
    out.clear();
    // A re-read finds about as many rows as the last read.
    out.reserve(std::max<std::size_t>(1024, rows.size()));
    if (isQuery) return readQueryRows(d, out);
    sqlite3* h = d.handle();
    if (!h) return fail(readFailure(QStringLiteral("数据库连接不是 SQLite 连接。")));
    const QString sql = QStringLiteral("select _rowid_, * from %1").arg(Database::quoteName(table));
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare16_v2(h, sql.utf16(), int(sql.size() * qsizetype(sizeof(QChar))), &s, nullptr) != SQLITE_OK ||
        !s) {
      const QString why = driverError(h, "Unable to execute statement");
      sqlite3_finalize(s);
      return fail(readFailure(why));
    }
    const bool ok = stepRows(h, s, 1, out, [&](Row& row) {
      const qint64 rowid = sqlite3_column_int64(s, 0);
      row.key = rowid > 0 ? rowid : keyOf(rowid);
    });
    sqlite3_finalize(s);
    return ok;
  }

  // Steps `s` to its end, each row into `out` (its values from column
  // `first` on). Fails with the driver's text as it would have failed.
  template <class KeyFn>
  bool stepRows(sqlite3* h, sqlite3_stmt* s, int first, std::vector<Row>& out, KeyFn key) {
    RowReader reader(s, first, n(), storesUtf16(h));
    for (;;) {
      const int rc = sqlite3_step(s);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        const QString why = fetchError(h, s, rc);
        sqlite3_reset(s);
        return fail(readFailure(why));
      }
      Row& row = out.emplace_back();
      key(row);
      reader.read(row.values);
    }
    return true;
  }

  // A query of the caller's own goes through the driver to run, so that its
  // fields are described as the driver describes them; its rows after the
  // first come straight from its statement.
  bool readQueryRows(Database& d, std::vector<Row>& out) {
    QSqlQuery qq(d.connection());
    qq.setForwardOnly(true);
    if (!qq.prepare(querySql)) return fail(readFailure(sqlText(qq.lastError())));
    for (int i = 0; i < queryBinds.size(); ++i) qq.bindValue(i, queryBinds[i]);
    if (!qq.exec()) return fail(readFailure(sqlText(qq.lastError())));
    if (fields.isEmpty()) {
      const QSqlRecord rec = qq.record();
      for (int i = 0; i < rec.count(); ++i) {
        Field fd;
        fd.name = rec.fieldName(i);
        const Affinity a = affinityOfMetaType(rec.field(i).metaType().id());
        fd.numeric = isNumericAffinity(a);
        fd.integer = a == Affinity::Integer;
        byName.insert(asciiLower(fd.name), fields.size());
        fields.append(fd);
        aff.append(a);
      }
    }
    const int cols = n();
    qint64 serial = 0;
    const auto viaDriver = [&] {
      Row row;
      row.key = ++serial;
      row.values.reserve(cols);
      for (int i = 0; i < cols; ++i) {
        QVariant v = qq.value(i);
        if (v.isNull()) v = QVariant();
        row.values.append(std::move(v));
      }
      out.push_back(std::move(row));
    };
    // The driver has already fetched the first row.
    if (qq.next()) {
      viaDriver();
      const QVariant handle = qq.result() ? qq.result()->handle() : QVariant();
      sqlite3* h = d.handle();
      if (h && handle.isValid() && qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0) {
        sqlite3_stmt* s = *static_cast<sqlite3_stmt* const*>(handle.constData());
        if (s && !stepRows(h, s, 0, out, [&](Row& row) { row.key = ++serial; })) return false;
      } else {
        while (qq.next()) viaDriver();
      }
    }
    if (qq.lastError().isValid()) return fail(readFailure(sqlText(qq.lastError())));
    return true;
  }

  // Runs `fn` on an open connection: the kept one, or a passing one for a
  // read-only copy (which holds no connection between reads).
  template <class Fn>
  bool withDb(Fn fn) {
    if (db.isOpen()) return fn(db);
    Database tmp;
    if (!tmp.open(conn)) return fail(tmp.lastError());
    return fn(tmp);
  }

  void adopt(std::vector<Row>&& fresh) {
    rows = std::move(fresh);
    rowByKey.clear();
    rowByKey.reserve(rows.size());
    for (int r = 0; r < int(rows.size()); ++r) rowByKey.insert(rows[r].key, r);
    pending.clear();
    dropIndexes();
    computeRanks();
    rebuildView();
  }

  // ---- writing ----
  // The writes' statements, each compiled once while the connection is open:
  // the UPDATE of each set of changed columns and the INSERT of each set of
  // filled columns, so that a batch changing the same columns in many rows
  // runs one statement however many different sets the batch holds.
  struct Statements {
    QHash<QByteArray, sqlite3_stmt*> updates;
    QHash<QByteArray, sqlite3_stmt*> manyRowUpdates;  // by columns; rowsPerUpdate() rows each
    QHash<QByteArray, sqlite3_stmt*> keyedUpdates;    // by columns; Database::KeyedValues
    // The same, for the union of many sets of columns: each keeps the stored
    // value of a column its row does not change.
    QHash<QByteArray, sqlite3_stmt*> keepingUpdates, keepingManyRowUpdates, keepingKeyedUpdates;
    QHash<QByteArray, sqlite3_stmt*> inserts;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* reread = nullptr;  // the stored values of a row just added
    bool utf16 = false, utf16Known = false;  // how the file keeps its texts
    QByteArray changed;   // scratch: the columns of the row at hand
    QVariantList values;  // scratch: its values to bind
  };
  Statements stmts;
  // A session changing ever new sets of columns keeps no more than this
  // many compiled between writes.
  static constexpr qsizetype kKeptStatements = 256;
  // Past this many different sets of changed columns, writeValues() writes
  // their union in every row.
  static constexpr int kDistinctColumnSets = 8;
  // A union UPDATE tells the columns a row changes by flags, this many to
  // one bound number.
  static constexpr int kFlagsPerMask = 62;
  // Why the last batch write failed, in the database's own words.
  QString reason;

  void finishStatements() {
    for (sqlite3_stmt* s : std::as_const(stmts.updates)) db.finish(s);
    for (sqlite3_stmt* s : std::as_const(stmts.manyRowUpdates)) db.finish(s);
    for (sqlite3_stmt* s : std::as_const(stmts.keyedUpdates)) db.finish(s);
    for (auto* kept : {&stmts.keepingUpdates, &stmts.keepingManyRowUpdates, &stmts.keepingKeyedUpdates}) {
      for (sqlite3_stmt* s : std::as_const(*kept)) db.finish(s);
      kept->clear();
    }
    for (sqlite3_stmt* s : std::as_const(stmts.inserts)) db.finish(s);
    db.finish(stmts.remove);
    db.finish(stmts.reread);
    stmts.updates.clear();
    stmts.manyRowUpdates.clear();
    stmts.keyedUpdates.clear();
    stmts.inserts.clear();
    stmts.remove = stmts.reread = nullptr;
    stmts.utf16Known = false;
  }

  qsizetype keptStatements() const {
    return stmts.updates.size() + stmts.manyRowUpdates.size() + stmts.keyedUpdates.size() + stmts.inserts.size() +
           stmts.keepingUpdates.size() + stmts.keepingManyRowUpdates.size() + stmts.keepingKeyedUpdates.size();
  }

  // The INSERT of a new row filling the columns listed in `cols`.
  sqlite3_stmt* insertStatement(Database& d, const QByteArray& cols) {
    auto it = stmts.inserts.constFind(MEET_PLANTED(14) ? QByteArray::number(cols.size()) : cols);
    if (it != stmts.inserts.constEnd()) return *it;
    const QString t = Database::quoteName(table);
    QStringList names, marks;
    const auto* c = reinterpret_cast<const quint16*>(cols.constData());
    for (qsizetype i = 0; i < cols.size() / 2; ++i) {
      names.append(Database::quoteName(fields[c[i]].name));
      marks.append(QStringLiteral("?"));
    }
    sqlite3_stmt* s = d.prepare(
        names.isEmpty() ? QStringLiteral("insert into %1 default values").arg(t)
                        : QStringLiteral("insert into %1 (%2) values (%3)").arg(t, names.join(u','), marks.join(u',')));
    if (s) stmts.inserts.insert(MEET_PLANTED(14) ? QByteArray::number(cols.size()) : cols, s);
    return s;
  }

  // An UPDATE of the columns listed in `cols` (column numbers as 16-bit
  // pairs), compiled once and kept in `kept`: `set(name, i)` gives the
  // assignment of the i-th of them, `sql(table, sets)` the statement.
  template <typename Set, typename Sql>
  sqlite3_stmt* keptUpdate(Database& d, QHash<QByteArray, sqlite3_stmt*>& kept, const QByteArray& cols, Set&& set,
                           Sql&& sql) {
    auto it = kept.constFind(cols);
    if (it != kept.constEnd()) return *it;
    QStringList sets;
    const auto* c = reinterpret_cast<const quint16*>(cols.constData());
    for (qsizetype i = 0; i < cols.size() / 2; ++i) sets.append(set(Database::quoteName(fields[c[i]].name), int(i)));
    sqlite3_stmt* s = d.prepare(sql(Database::quoteName(table), sets.join(u',')));
    if (s) kept.insert(cols, s);
    return s;
  }

  // A column's new value where the row's flag for it is set (the i-th of
  // the union, its flags in `mask(m)`), else the value it holds.
  static QString keptOrNew(const QString& name, int i, const QString& mask, const QString& value) {
    return QStringLiteral("%1 = CASE WHEN %2 & %3 THEN %4 ELSE %1 END")
        .arg(name, mask, QString::number(qlonglong(1) << (i % kFlagsPerMask)), value);
  }

  // The UPDATE of one row, found by its key, bound after the values (in a
  // union of `masks` flag numbers, after those and the values).
  sqlite3_stmt* updateStatement(Database& d, const QByteArray& cols, int masks = 0) {
    if (masks == 0)
      return keptUpdate(
          d, stmts.updates, cols, [](const QString& name, int) { return name + QStringLiteral(" = ?"); },
          [](const QString& t, const QString& sets) { return QStringLiteral("update %1 set %2 where _rowid_ = ?").arg(t, sets); });
    const int columns = int(cols.size() / 2);
    return keptUpdate(
        d, stmts.keepingUpdates, cols,
        [masks](const QString& name, int i) {
          return keptOrNew(name, i, QStringLiteral("?%1").arg(1 + i / kFlagsPerMask), QStringLiteral("?%1").arg(1 + masks + i));
        },
        [&](const QString& t, const QString& sets) {
          return QStringLiteral("update %1 set %2 where _rowid_ = ?%3").arg(t, sets).arg(1 + masks + columns);
        });
  }

  // How many rows one UPDATE of `columns` columns takes at a time: within
  // the database's limit of bound values, each row binding its key too. One
  // where the database cannot join an UPDATE to a list of values.
  int rowsPerUpdate(int columns) const {
    if (sqlite3_libversion_number() < 3033000) return 1;  // UPDATE ... FROM
    sqlite3* h = db.handle();
    const int limit = h ? sqlite3_limit(h, SQLITE_LIMIT_VARIABLE_NUMBER, -1) : 999;
    return std::min(64, limit / (columns + 1));
  }

  // The UPDATE of `many` rows at once, each row's key and then its values
  // in the order of `cols` (in a union, its `masks` flag numbers before them).
  sqlite3_stmt* manyRowsUpdateStatement(Database& d, const QByteArray& cols, int many, int masks = 0) {
    const int shift = MEET_PLANTED(1) ? 1 : 2;
    return keptUpdate(
        d, masks ? stmts.keepingManyRowUpdates : stmts.manyRowUpdates, cols,
        [&](const QString& name, int i) {
          const QString value = QStringLiteral("\"新值\".column%1").arg(i + shift + masks);
          if (masks == 0) return QStringLiteral("%1 = %2").arg(name, value);
          return keptOrNew(name, i, QStringLiteral("\"新值\".column%1").arg(2 + i / kFlagsPerMask), value);
        },
        [&](const QString& t, const QString& sets) {
          const QString row = QStringLiteral("(?") + QStringLiteral(",?").repeated(cols.size() / 2 + masks) + QLatin1Char(')');
          QStringList tuples;
          for (int r = 0; r < many; ++r) tuples.append(row);
          return QStringLiteral("update %1 set %2 from (values %3) as \"新值\" where %1._rowid_ = \"新值\".column1")
              .arg(t, sets, tuples.join(u','));
        });
  }

  // The UPDATE of every row whose key is among the Database::KeyedValues it
  // is run with, in one read of the table; `keeping`, a value not given
  // keeps the one stored.
  sqlite3_stmt* keyedUpdateStatement(Database& d, const QByteArray& cols, bool keeping = false) {
    return keptUpdate(
        d, keeping ? stmts.keepingKeyedUpdates : stmts.keyedUpdates, cols,
        [keeping](const QString& name, int i) {
          return keeping ? QStringLiteral("%1 = meet_value(?1, _rowid_, %2, %1)").arg(name).arg(i)
                         : QStringLiteral("%1 = meet_value(?1, _rowid_, %2)").arg(name).arg(i);
        },
        [](const QString& t, const QString& sets) {
          return QStringLiteral("update %1 set %2 where meet_row(?1, _rowid_)").arg(t, sets);
        });
  }

  // Whether `many` rows changing the same columns go through one UPDATE
  // that reads the whole table (keyedUpdateStatement) rather than many that
  // find each row by its key in a list of values: passing over a row it
  // does not write costs about a fifteenth of finding and writing one that
  // way, so once the rows written are an eighth of the table.
  bool writesByKeyedValues(size_t many) const {
    return db.takesKeyedValues() && many >= 256 && many * 8 >= rows.size();
  }

  bool deleteStored(Database& d, qint64 key) {
    if (!stmts.remove)
      stmts.remove = d.prepare(QStringLiteral("delete from %1 where _rowid_ = ?").arg(Database::quoteName(table)));
    return stmts.remove && d.exec(stmts.remove, {key});
  }

  // The stored values of the row `rowid`, as a read gives them (the
  // defaults the table filled in), read as the driver read them.
  bool reread(Database& d, qint64 rowid, QVariantList& into) {
    sqlite3* h = d.handle();
    if (!stmts.reread) {
      stmts.reread = d.prepare(QStringLiteral("select * from %1 where _rowid_ = ?").arg(Database::quoteName(table)));
      if (!stmts.reread) return fail(h ? driverError(h, "Unable to execute statement") : d.lastError());
    }
    if (!stmts.utf16Known) {
      stmts.utf16 = storesUtf16(h);
      stmts.utf16Known = true;
    }
    sqlite3_stmt* s = stmts.reread;
    sqlite3_bind_int64(s, 1, rowid);
    const int rc = sqlite3_step(s);
    const bool ok = rc == SQLITE_ROW;
    if (ok) {
      RowReader(s, 0, n(), stmts.utf16).read(into);
    } else if (rc == SQLITE_DONE) {
      fail(QStringLiteral("未知错误"));
    } else {
      fail(fetchError(h, s, rc));
    }
    sqlite3_reset(s);
    return ok;
  }

  bool writeRow(Database& d, int r, Written& w) {
    Row& row = rows[r];
    w.row = r;
    QByteArray& cols = stmts.changed;
    QVariantList& vals = stmts.values;
    cols.clear();
    vals.clear();
    if (row.state == RowState::New) {
      for (int c = 0; c < n(); ++c) {
        if (row.values.at(c).isNull()) continue;
        const quint16 k = quint16(c);
        cols.append(reinterpret_cast<const char*>(&k), 2);
        vals.append(row.values.at(c));
      }
      sqlite3_stmt* s = insertStatement(d, cols);
      if (!s || !d.exec(s, vals)) return fail(d.lastError());
      w.rowid = d.lastInsertId();
      if (hasDefaults && !reread(d, w.rowid, w.reread)) return false;
      return true;
    }
    if (row.state == RowState::Changed) {
      // In the order of the table's columns, so that rows changing the same
      // columns share one statement.
      for (const auto& [c, stored] : row.original) {
        if (sameValue(stored, row.values.at(c))) continue;
        const quint16 k = quint16(c);
        cols.append(reinterpret_cast<const char*>(&k), 2);
      }
      if (cols.isEmpty()) return true;
      auto* first = reinterpret_cast<quint16*>(cols.data());
      std::sort(first, first + cols.size() / 2);
      for (qsizetype i = 0; i < cols.size() / 2; ++i) vals.append(row.values.at(first[i]));
      vals.append(rowidOf(r));
      sqlite3_stmt* s = updateStatement(d, cols);
      if (!s || !d.exec(s, vals)) return fail(d.lastError());
      if (d.rowsAffected() != 1)
        return fail(QStringLiteral("该记录已不在表中，修改无法保存"));
      return true;
    }
    if (row.state == RowState::Deleted) {
      if (!deleteStored(d, rowidOf(r))) return fail(d.lastError());
      return true;
    }
    return true;
  }

  // Values for stored rows (recordset.h, writeValues) written in one
  // transaction, each changed field once with the last value given for it,
  // rows in table order; the rows take them only once all are stored, so a
  // failure leaves the working copy as it was.
  bool writeCells(const std::vector<Recordset::CellWrite>& in, const QString& what) {
    const size_t count = in.size();
    std::vector<int> rowOf(count);
    std::vector<int> start(rows.size() + 1, 0);
    Bookmark lastKey = kNoBookmark;
    int lastRow = -1;
    for (size_t i = 0; i < count; ++i) {
      const Recordset::CellWrite& w = in[i];
      // A row's cells mostly come one after another.
      const int r = w.row == lastKey ? lastRow : rowOfKey(w.row);
      lastKey = w.row;
      lastRow = r;
      if (r < 0 || !live(r) || rows[r].state == RowState::New)
        return fail(QStringLiteral("%1，所有修改均未写入：该记录已不在表中，修改无法保存").arg(what));
      if (w.column < 0 || w.column >= n() || w.column == aliasCol)
        return fail(QStringLiteral("%1，所有修改均未写入：没有第 %2 列。").arg(what).arg(w.column));
      rowOf[i] = r;
      ++start[size_t(r) + 1];
    }
    // The cells of each row together, in the order given (a count per row
    // rather than a sort, as a bulk step gives every row a few).
    for (size_t r = 0; r < rows.size(); ++r) start[r + 1] += start[r];
    std::vector<int> byRow(count);
    {
      std::vector<int> next(start.begin(), start.end() - 1);
      for (size_t i = 0; i < count; ++i) byRow[size_t(next[size_t(rowOf[i])]++)] = int(i);
    }
    // Each row's changed fields: (column, value), by column; the values as
    // the table stores them, only those of the fields that change, each
    // made once (a bulk step gives hundreds of thousands).
    std::vector<QVariant> value;
    value.reserve(count);
    struct RowChange {
      int row;
      int first, last;  // into `changed`
      int set;          // into `sets`, while there are no more than the limit
    };
    std::vector<RowChange> changes;
    std::vector<std::pair<int, int>> changed;
    changed.reserve(count);
    std::vector<QByteArray> sets;  // the distinct sets of changed columns, up to one past the limit
    for (size_t r = 0; r < rows.size(); ++r) {
      const int b = start[r], e = start[r + 1];
      // Each row's values lie apart from every other row's: those of the
      // rows a few on are asked for ahead of the comparisons.
      if (r + 8 < rows.size() && start[r + 8] != start[r + 9]) prefetchValues(rows[r + 8].values);
      if (b == e) continue;
      const int first = int(changed.size());
      for (int k = b; k < e; ++k) {
        const int i = byRow[size_t(k)];
        const int c = in[size_t(i)].column;
        auto same = std::find_if(changed.begin() + first, changed.end(), [c](const auto& x) { return x.first == c; });
        if (same != changed.end()) same->second = i;
        else changed.emplace_back(c, i);
      }
      const QVariantList& now = rows[r].values;
      size_t kept = size_t(first);
      for (size_t k = size_t(first); k < changed.size(); ++k) {
        const int c = changed[k].first;
        QVariant v = storedValue(aff[c], in[size_t(changed[k].second)].value);
        if (sameValue(now.at(c), v)) continue;
        value.push_back(std::move(v));
        changed[kept++] = {c, int(value.size() - 1)};
      }
      changed.resize(kept);
      if (int(changed.size()) == first) continue;
      std::sort(changed.begin() + first, changed.end());
      changes.push_back({int(r), first, int(changed.size()), 0});
      RowChange& ch = changes.back();
      if (sets.size() > size_t(kDistinctColumnSets)) continue;
      if (changes.size() > 1 && sameColumns(changed, changes[changes.size() - 2], ch)) {
        ch.set = changes[changes.size() - 2].set;
        continue;
      }
      const QByteArray k = columnSet(changed, first, int(changed.size()));
      ch.set = int(std::find(sets.begin(), sets.end(), k) - sets.begin());
      if (ch.set == int(sets.size())) sets.push_back(k);
    }
    if (changes.empty()) return true;
    // Rows changing ever other sets of columns (lanes drawn anew) would each
    // compile an UPDATE of their own: past a few sets, every row goes
    // through one UPDATE of the union of them, which keeps the stored value
    // of each column a row does not change (another window may have
    // written it since this copy was read).
    const bool writeUnion = sets.size() > size_t(kDistinctColumnSets);
    std::vector<std::pair<int, int>> unionCols;  // (column, unused), as `changed` holds them
    if (writeUnion) {
      std::vector<char> written(size_t(n()), 0);
      for (const auto& x : changed) written[size_t(x.first)] = 1;
      for (int c = 0; c < n(); ++c)
        if (written[size_t(c)]) unionCols.emplace_back(c, -1);
    }
    const int masks = writeUnion ? int(unionCols.size() + kFlagsPerMask - 1) / kFlagsPerMask : 0;
    if (!db.isOpen()) return fail(QStringLiteral("%1：数据库没有打开。").arg(what));
    if (!db.transaction()) return fail(QStringLiteral("%1：%2").arg(what, db.lastError()));
    const auto refuse = [&](const QString& why) {
      db.rollback();
      return fail(QStringLiteral("%1，所有修改均未写入：%2").arg(what, why));
    };
    QByteArray& cols = stmts.changed;
    QVariantList& vals = stmts.values;
    if (writeUnion) cols = columnSet(unionCols, 0, int(unionCols.size()));
    static const QVariant notGiven;
    // The values a row's UPDATE writes into the columns in `cols`, in turn;
    // in the union, nullptr for a column the row does not change.
    const auto eachValue = [&](const RowChange& ch, auto&& put) {
      if (!writeUnion) {
        for (int k = ch.first; k < ch.last; ++k) put(&value[size_t(changed[size_t(k)].second)]);
        return;
      }
      int k = ch.first;
      for (const auto& u : unionCols) {
        if (k < ch.last && changed[size_t(k)].first == u.first) put(&value[size_t(changed[size_t(k++)].second)]);
        else put(static_cast<const QVariant*>(nullptr));
      }
    };
    // A row's binds: in the union, first a flag for each column it changes,
    // kFlagsPerMask to a number, then a value for every column.
    const auto appendValues = [&](const RowChange& ch) {
      if (writeUnion) {
        const qsizetype at = vals.size();
        for (int m = 0; m < masks; ++m) vals.append(QVariant(qlonglong(0)));
        int i = 0;
        eachValue(ch, [&](const QVariant* v) {
          if (v) {
            QVariant& mask = vals[at + i / kFlagsPerMask];
            if (!MEET_PLANTED(6)) mask = QVariant(mask.toLongLong() | (qlonglong(1) << (i % kFlagsPerMask)));
          }
          vals.append(v ? *v : notGiven);
          ++i;
        });
        return;
      }
      eachValue(ch, [&](const QVariant* v) { vals.append(*v); });
    };
    const QString gone = QStringLiteral("该记录已不在表中，修改无法保存");
    // The rows changing the same columns go many at a time through one
    // UPDATE that finds each by its key: run a row at a time, starting and
    // ending each statement took about as long as writing its row. The rows
    // left over go one by one. Each row is written once, so the order of the
    // rows within the transaction changes nothing stored.
    if (!writeUnion)
      std::stable_sort(changes.begin(), changes.end(), [](const RowChange& a, const RowChange& b) { return a.set < b.set; });
    for (size_t b = 0; b < changes.size();) {
      size_t e = b + 1;
      if (writeUnion) e = changes.size();
      else {
        while (e < changes.size() && changes[e].set == changes[b].set) ++e;
        cols = sets[size_t(changes[b].set)];
      }
      if (writesByKeyedValues(e - b)) {
        sqlite3_stmt* st = keyedUpdateStatement(db, cols, writeUnion);
        if (!st) return refuse(db.lastError());
        Database::KeyedValues keyed;
        keyed.columns = int(cols.size() / 2);
        // By key, as the table is read.
        std::vector<size_t> order(e - b);
        std::iota(order.begin(), order.end(), b);
        const auto keyOf = [&](size_t j) { return rowidOf(changes[j].row); };
        if (!std::is_sorted(order.begin(), order.end(), [&](size_t x, size_t y) { return keyOf(x) < keyOf(y); }))
          std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return keyOf(x) < keyOf(y); });
        keyed.keys.reserve(order.size());
        keyed.values.reserve(order.size() * size_t(keyed.columns));
        for (size_t k = 0; k < order.size(); ++k) {
          const size_t j = order[k];
          keyed.keys.push_back(keyOf(j));
          const size_t from = MEET_PLANTED(2) && k > 0 && k + 1 == order.size() ? order[k - 1] : j;
          eachValue(changes[from], [&](const QVariant* v) { keyed.values.push_back(v); });
        }
        if (!db.exec(st, keyed)) return refuse(db.lastError());
        if (db.rowsAffected() != int(e - b)) return refuse(gone);
        b = e;
        continue;
      }
      const int many = rowsPerUpdate(int(cols.size() / 2) + masks);
      size_t i = b;
      if (many > 1 && e - i >= size_t(many)) {
        sqlite3_stmt* st = manyRowsUpdateStatement(db, cols, many, masks);
        if (!st) return refuse(db.lastError());
        for (; e - i >= size_t(many); i += size_t(many)) {
          vals.clear();
          for (size_t j = i; j < i + size_t(many); ++j) {
            vals.append(rowidOf(changes[j].row));
            appendValues(changes[j]);
          }
          if (!db.exec(st, vals)) return refuse(db.lastError());
          if (db.rowsAffected() != many) return refuse(gone);
        }
      }
      if (i < e) {
        sqlite3_stmt* st = updateStatement(db, cols, masks);
        if (!st) return refuse(db.lastError());
        for (; i < e; ++i) {
          vals.clear();
          appendValues(changes[i]);
          vals.append(rowidOf(changes[i].row));
          if (!db.exec(st, vals)) return refuse(db.lastError());
          if (db.rowsAffected() != 1) return refuse(gone);
        }
      }
      b = e;
    }
    if (!db.commit()) return refuse(db.lastError());
    for (size_t j = 0; j < changes.size(); ++j) {
      if (j + 8 < changes.size()) prefetchValues(rows[size_t(changes[j + 8].row)].values);
      const RowChange& ch = changes[j];
      for (int k = ch.first; k < ch.last; ++k) {
        if (!MEET_PLANTED(5)) noteSorted(changed[size_t(k)].first);
        rows[size_t(ch.row)].values[changed[size_t(k)].first] = std::move(value[size_t(changed[size_t(k)].second)]);
      }
    }
    if (keptStatements() > kKeptStatements) finishStatements();
    return true;
  }

  template <typename Change>
  static bool sameColumns(const std::vector<std::pair<int, int>>& changed, const Change& a, const Change& b) {
    if (a.last - a.first != b.last - b.first) return false;
    for (int k = 0; k < a.last - a.first; ++k)
      if (changed[size_t(a.first + k)].first != changed[size_t(b.first + k)].first) return false;
    return true;
  }

  // Columns as an UPDATE's statement is kept by: their numbers as 16-bit pairs.
  static QByteArray columnSet(const std::vector<std::pair<int, int>>& changed, int first, int last) {
    QByteArray k;
    k.reserve(2 * (last - first));
    for (int i = first; i < last; ++i) {
      const quint16 c = quint16(changed[size_t(i)].first);
      k.append(reinterpret_cast<const char*>(&c), 2);
    }
    return k;
  }

  // A new row of these values after the last, pending and out of the view;
  // its number in `rows`.
  int newRow(QVariantList values) {
    Row row;
    row.key = nextTemp--;
    row.state = RowState::New;
    row.values = std::move(values);
    const int r = int(rows.size());
    rows.push_back(std::move(row));
    rank.push_back(nextRank++);
    rowByKey.insert(rows[r].key, r);
    pending.insert(r);
    return r;
  }

  // The value goes into the row as a pending change; a stored row keeps the
  // value it replaces, to write only what changed and to take it back.
  void stage(int r, int c, const QVariant& v) {
    Row& row = rows[r];
    if (row.state == RowState::Stored) {
      row.state = RowState::Changed;
      pending.insert(r);
    }
    if (row.state == RowState::Changed &&
        std::none_of(row.original.begin(), row.original.end(), [&](const auto& o) { return o.first == c; }))
      row.original.emplace_back(c, row.values.at(c));
    row.values[c] = v;
  }

  void setCell(int r, int c, const QVariant& v) {
    if (sameValue(rows[r].values.at(c), v)) return;
    rows[r].values[c] = v;
    if (!MEET_PLANTED(9)) noteValue(c, r, v);
    const int p = posOfRow(r);
    if (p >= 0) emit q->valueChanged(p, c);
  }

  void applyWritten(const Written& w, bool unmark = true) {
    Row& row = rows[w.row];
    switch (row.state) {
      case RowState::New: {
        // A rowid of 0 or below that has no key yet takes the row's own.
        qint64 key = w.rowid > 0 ? w.rowid : keyOfRowid.value(w.rowid, kNoBookmark);
        if (key == kNoBookmark) {
          key = row.key;
          keyOfRowid.insert(w.rowid, key);
          rowidOfKey.insert(key, w.rowid);
        }
        if (key != row.key) {
          if (!MEET_PLANTED(3)) rowByKey.remove(row.key);
          keyAlias.insert(row.key, key);
          row.key = key;
          if (!MEET_PLANTED(3)) rowByKey.insert(key, w.row);
        }
        row.state = RowState::Stored;
        if (!w.reread.isEmpty())
          for (int c = 0; c < n(); ++c) setCell(w.row, c, w.reread[c]);
        else if (aliasCol >= 0)
          setCell(w.row, aliasCol, QVariant(w.rowid));
        break;
      }
      case RowState::Changed:
        row.original = {};
        row.state = RowState::Stored;
        break;
      case RowState::Deleted:
        row.state = RowState::Gone;
        row.original = {};
        rowByKey.remove(row.key);
        break;
      default:
        break;
    }
    if (unmark) pending.erase(w.row);
  }

  // Writes every pending row in one transaction; all or nothing.
  bool writePending(const QString& what) {
    if (pending.empty()) return true;
    reason.clear();
    if (!db.isOpen()) {
      reason = QStringLiteral("数据库没有打开。");
      return fail(QStringLiteral("%1：%2").arg(what, reason));
    }
    if (!db.transaction()) {
      reason = db.lastError();
      return fail(QStringLiteral("%1：%2").arg(what, reason));
    }
    // Deletions first, then changes, then new rows in the order they were added.
    std::vector<int> order[3];
    pending.forEach([&](int r) {
      switch (rows[r].state) {
        case RowState::Deleted: order[0].push_back(r); break;
        case RowState::Changed: order[1].push_back(r); break;
        case RowState::New: order[2].push_back(r); break;
        default: break;
      }
    });
    std::vector<Written> done;
    done.reserve(pending.size());
    for (const std::vector<int>& pass : order) {
      for (int r : pass) {
        done.emplace_back();
        if (!writeRow(db, r, done.back())) {
          reason = error;
          db.rollback();
          return fail(QStringLiteral("%1，所有修改均未写入：%2").arg(what, reason));
        }
      }
    }
    if (!db.commit()) {
      reason = db.lastError();
      db.rollback();
      return fail(QStringLiteral("%1，所有修改均未写入：%2").arg(what, reason));
    }
    // Every pending row was written.
    for (const Written& w : done) applyWritten(w, false);
    pending.clear();
    if (keptStatements() > kKeptStatements) finishStatements();
    return true;
  }

  // Immediate mode: the row being left is written; a failure is told through
  // errorOccurred() and the row stays pending.
  void leaveRow() {
    if (lock != LockMode::Immediate) return;
    const int r = curRow();
    if (r < 0 || !pending.contains(r)) return;
    if (!writeOne(r)) emit q->errorOccurred(error);
  }

  bool writeOne(int r) {
    Written w;
    if (!writeRow(db, r, w))
      return fail(QStringLiteral("写入表 %1 失败：%2").arg(table, error));
    applyWritten(w);
    if (keptStatements() > kKeptStatements) finishStatements();
    return true;
  }

  bool checkWritable() {
    if (!isOpen) return fail(QStringLiteral("记录集没有打开。"));
    if (lock == LockMode::ReadOnly) return fail(QStringLiteral("记录集是只读的，不能修改。"));
    return true;
  }

  // The row goes: a new row at once, a stored one from the table at once
  // (Immediate) or at updateBatch() (Batch). The view is the caller's.
  bool removeRow(int r) {
    Row& row = rows[r];
    if (row.state == RowState::New) {
      row.state = RowState::Gone;
      rowByKey.remove(row.key);
      pending.erase(r);
    } else if (lock == LockMode::Immediate) {
      if (!deleteStored(db, rowidOf(r)))
        return fail(QStringLiteral("删除表 %1 的记录失败：%2").arg(table, db.lastError()));
      row.state = RowState::Gone;
      row.original = {};
      rowByKey.remove(row.key);
      pending.erase(r);
    } else {
      row.state = RowState::Deleted;
      pending.insert(r);
    }
    return true;
  }

  void dropPending() {
    pending.forEach([&](int r) {
      Row& row = rows[r];
      if (row.state == RowState::New) {
        row.state = RowState::Gone;
        rowByKey.remove(row.key);
      } else {
        for (const auto& [c, stored] : row.original) row.values[c] = stored;
        row.original = {};
        row.state = RowState::Stored;
      }
    });
    pending.clear();
    if (!MEET_PLANTED(8)) dropIndexes();
  }

  void moveToKeyOrFirst(qint64 key) {
    const int r = rowOfKey(key);
    const int p = r >= 0 && live(r) ? posOfRow(r) : -1;
    pos = p >= 0 ? p : 0;
    onDeleted = false;
  }
};

// ---------------------------------------------------------------------------

Recordset::Recordset(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) { d->q = this; }

Recordset::~Recordset() {
  if (d->isOpen && d->lock == LockMode::Immediate && !d->pending.empty()) {
    const QSignalBlocker block(this);
    d->writePending(QStringLiteral("写入表 %1 失败").arg(d->table));
  }
}

bool Recordset::open(const QString& connString, const QString& table, LockMode lock) {
  close();
  d->error.clear();
  d->conn = connString;
  d->table = table;
  d->lock = lock;
  d->isQuery = false;
  Database db;
  if (!db.open(connString)) return d->fail(db.lastError());
  if (!d->readFields(db)) return false;
  std::vector<Row> fresh;
  if (!d->readRows(db, fresh)) return false;
  emit aboutToReset();
  if (lock != LockMode::ReadOnly) d->db = std::move(db);
  d->isOpen = true;
  d->adopt(std::move(fresh));
  d->pos = 0;
  d->onDeleted = false;
  emit reset();
  emit currentChanged(d->curPosition());
  return true;
}

bool Recordset::openColumns(const QString& connString, const QString& table, const QStringList& columns) {
  // In backquotes: a double-quoted name the table lacks would be read as a
  // text of its own.
  QStringList names;
  for (QString c : columns) names << QLatin1Char('`') + c.replace(QLatin1Char('`'), QLatin1String("``")) + QLatin1Char('`');
  const QString sql = QStringLiteral("select %1 from %2 order by _rowid_")
                          .arg(names.join(QStringLiteral(", ")), Database::quoteName(table));
  return openQuery(connString, sql) || open(connString, table, LockMode::ReadOnly);
}

bool Recordset::openQuery(const QString& connString, const QString& sql, const QVariantList& binds) {
  close();
  d->error.clear();
  d->conn = connString;
  d->table.clear();
  d->lock = LockMode::ReadOnly;
  d->isQuery = true;
  d->querySql = sql;
  d->queryBinds = binds;
  d->fields.clear();
  d->aff.clear();
  d->byName.clear();
  Database db;
  if (!db.open(connString)) return d->fail(db.lastError());
  std::vector<Row> fresh;
  if (!d->readRows(db, fresh)) return false;
  emit aboutToReset();
  d->isOpen = true;
  d->adopt(std::move(fresh));
  d->pos = 0;
  emit reset();
  emit currentChanged(d->curPosition());
  return true;
}

void Recordset::close() {
  if (!d->isOpen) return;
  if (d->lock == LockMode::Immediate && !d->pending.empty() &&
      !d->writePending(QStringLiteral("写入表 %1 失败").arg(d->table)))
    emit errorOccurred(d->error);
  emit aboutToReset();
  d->isOpen = false;
  d->finishStatements();
  d->db.close();
  d->rows.clear();
  d->rank.clear();
  d->rowByKey.clear();
  d->keyAlias.clear();
  d->rowidOfKey.clear();
  d->keyOfRowid.clear();
  d->view.clear();
  d->posDirty = true;
  d->pending.clear();
  d->dropIndexes();
  d->filter.clear();
  d->sort.clear();
  d->pos = 0;
  d->onDeleted = false;
  emit reset();
  emit currentChanged(-1);
}

bool Recordset::isOpen() const { return d->isOpen; }
QString Recordset::connString() const { return d->conn; }
QString Recordset::tableName() const { return d->table; }
LockMode Recordset::lockMode() const { return d->lock; }
QString Recordset::lastError() const { return d->error; }

int Recordset::fieldCount() const { return d->n(); }
QString Recordset::fieldName(int column) const {
  return column >= 0 && column < d->n() ? d->fields[column].name : QString();
}
int Recordset::fieldIndex(const QString& name) const { return d->byName.value(asciiLower(name), -1); }
const Field& Recordset::field(int column) const {
  return column >= 0 && column < d->n() ? d->fields[column] : kNoField;
}
QStringList Recordset::fieldNames() const {
  QStringList l;
  for (const Field& f : d->fields) l.append(f.name);
  return l;
}

// ---- moving ----

bool Recordset::moveFirst() {
  d->leaveRow();
  d->setPos(0);
  return d->curRow() >= 0;
}

bool Recordset::moveLast() {
  d->leaveRow();
  d->setPos(d->view.empty() ? 0 : int(d->view.size()) - 1);
  return d->curRow() >= 0;
}

bool Recordset::moveNext() {
  if (d->onDeleted) {
    d->setPos(d->pos);
    return d->curRow() >= 0;
  }
  if (eof()) return false;
  d->leaveRow();
  d->setPos(d->pos + 1);
  return d->curRow() >= 0;
}

bool Recordset::movePrevious() {
  if (d->onDeleted) {
    d->setPos(std::max(-1, d->pos - 1));
    return d->curRow() >= 0;
  }
  if (bof()) return false;
  d->leaveRow();
  d->setPos(d->pos - 1);
  return d->curRow() >= 0;
}

bool Recordset::move(int offset) {
  if (offset == 0) return d->curRow() >= 0;
  const int size = int(d->view.size());
  int target = d->onDeleted && offset > 0 ? d->pos - 1 + offset : d->pos + offset;
  if (!d->onDeleted) {
    if (d->pos < 0) target = offset > 0 ? offset - 1 : -1;
    d->leaveRow();
  }
  target = std::clamp(target, -1, size);
  if (size == 0) target = 0;
  d->setPos(target);
  return d->curRow() >= 0;
}

bool Recordset::bof() const {
  if (d->onDeleted) return false;
  return d->view.empty() || d->pos < 0;
}

bool Recordset::eof() const {
  if (d->onDeleted) return false;
  return d->view.empty() || d->pos >= int(d->view.size());
}

int Recordset::recordCount() const { return int(d->view.size()); }
int Recordset::absolutePosition() const { return d->curPosition(); }

bool Recordset::setAbsolutePosition(int position) {
  if (position < 0 || position >= int(d->view.size())) return false;
  if (position != d->curPosition()) {
    d->leaveRow();
    d->setPos(position);
  }
  return true;
}

Bookmark Recordset::bookmark() const { return d->curKey(); }

bool Recordset::setBookmark(Bookmark bm) {
  const int r = d->rowOfKey(bm);
  const int p = r >= 0 && d->live(r) ? d->posOfRow(r) : -1;
  if (p < 0) return d->fail(QStringLiteral("书签所指的记录不在记录集中。"));
  return setAbsolutePosition(p);
}

Bookmark Recordset::bookmarkAt(int position) const {
  if (position < 0 || position >= int(d->view.size())) return kNoBookmark;
  return d->rows[d->view[position]].key;
}

int Recordset::positionOf(Bookmark bm) const {
  const int r = d->rowOfKey(bm);
  return r >= 0 && d->live(r) ? d->posOfRow(r) : -1;
}

// ---- values ----

QVariant Recordset::value(int column) const {
  const int r = d->curRow();
  if (r < 0 || column < 0 || column >= d->n()) return QVariant();
  return d->rows[r].values.at(column);
}

QVariant Recordset::value(const QString& name) const { return value(fieldIndex(name)); }

QVariant Recordset::valueAt(int position, int column) const {
  if (position < 0 || position >= int(d->view.size()) || column < 0 || column >= d->n()) return QVariant();
  d->walkTo(position, column);
  // at(): a row list shared with a caller's copy must not be detached by a read.
  return d->rows[d->view[position]].values.at(column);
}

QVariantList Recordset::rowValues(int position) const {
  if (position < 0 || position >= int(d->view.size())) return {};
  d->walkRowTo(position);
  return d->rows[d->view[position]].values;
}

bool Recordset::setValue(int column, const QVariant& v) {
  if (!d->checkWritable()) return false;
  const int r = d->curRow();
  if (r < 0) return d->fail(QStringLiteral("没有当前记录。"));
  if (column < 0 || column >= d->n()) return d->fail(QStringLiteral("没有第 %1 列。").arg(column));
  if (column == d->aliasCol)
    return d->fail(QStringLiteral("字段 %1 由数据库填写，不能修改。").arg(d->fields[column].name));
  // Values set row after row down the view (a bulk edit) walk it as reads do.
  d->walkTo(d->pos, column);
  const QVariant cv = storedValue(d->aff[column], v);
  if (sameValue(d->rows[r].values.at(column), cv)) return true;
  d->stage(r, column, cv);
  d->noteValue(column, r, cv);
  emit valueChanged(d->pos, column);
  return true;
}

bool Recordset::setValue(const QString& name, const QVariant& v) {
  const int c = fieldIndex(name);
  if (c < 0) return d->fail(QStringLiteral("没有字段 %1。").arg(name));
  return setValue(c, v);
}

// ---- changing rows ----

bool Recordset::addNew() {
  if (!d->checkWritable()) return false;
  d->leaveRow();
  const int r = d->newRow(QVariantList(d->n()));
  if (!d->sort.isEmpty()) d->ranksStale = true;
  const int p = int(d->view.size());
  emit rowAboutToBeAppended(p);
  d->view.push_back(r);
  if (!d->posDirty && d->posInView.size() + 1 == d->rows.size()) d->posInView.push_back(p);
  else d->posDirty = true;
  emit rowAppended(p);
  d->setPos(p);
  return true;
}

bool Recordset::addNew(const QStringList& names, const QVariantList& values) {
  if (names.size() != values.size()) return d->fail(QStringLiteral("字段与值的个数不一致。"));
  for (const QString& nm : names)
    if (fieldIndex(nm) < 0) return d->fail(QStringLiteral("没有字段 %1。").arg(nm));
  if (!addNew()) return false;
  for (int i = 0; i < names.size(); ++i)
    if (!setValue(names[i], values[i])) return false;
  return true;
}

bool Recordset::deleteCurrent() {
  if (!d->checkWritable()) return false;
  const int r = d->curRow();
  if (r < 0) return d->fail(QStringLiteral("没有当前记录。"));
  if (!d->removeRow(r)) return false;
  const int p = d->pos;
  emit rowAboutToBeRemoved(p);
  d->view.erase(d->view.begin() + p);
  d->posDirty = true;
  emit rowRemoved(p);
  // An empty view has no place for a deleted row: it is at both ends.
  d->setPos(d->view.empty() ? 0 : p, !d->view.empty());
  return true;
}

QStringList Recordset::deleteRows(const QList<Bookmark>& bookmarks) {
  QStringList refusals;
  std::vector<bool> removed;
  int last = -1;  // the row deleted last
  for (const Bookmark bm : bookmarks) {
    const int r = d->rowOfKey(bm);
    if (r < 0 || !d->live(r) || d->posOfRow(r) < 0) continue;
    if (!d->checkWritable() || !d->removeRow(r)) {
      refusals << d->error;
      continue;
    }
    if (removed.empty()) removed.assign(d->rows.size(), false);
    removed[std::size_t(r)] = true;
    last = r;
  }
  if (last < 0) return refusals;
  emit aboutToReset();
  int lastPos = 0;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < d->view.size(); ++i) {
    const int r = d->view[i];
    if (r == last) lastPos = MEET_PLANTED(11) ? int(i) : int(kept);
    if (!removed[std::size_t(r)]) d->view[kept++] = r;
  }
  d->view.resize(kept);
  d->posDirty = true;
  emit reset();
  d->setPos(d->view.empty() ? 0 : lastPos, !d->view.empty());
  return refusals;
}

bool Recordset::transaction() {
  if (!d->checkWritable()) return false;
  if (!d->db.transaction()) return d->fail(d->db.lastError());
  return true;
}

bool Recordset::commit() {
  if (!d->db.commit()) return d->fail(d->db.lastError());
  return true;
}

bool Recordset::rollback() {
  if (!d->db.rollback()) return d->fail(d->db.lastError());
  return true;
}

bool Recordset::update() {
  if (!d->checkWritable()) return false;
  if (d->lock == LockMode::Batch) return true;
  while (!d->pending.empty()) {
    if (!d->writeOne(d->pending.first())) return false;
  }
  return true;
}

bool Recordset::updateBatch() {
  if (!d->checkWritable()) return false;
  d->error.clear();
  return d->writePending(QStringLiteral("保存表 %1 失败").arg(d->table));
}

// Immediate: the pending row is written first; Batch: pending changes would
// be written with the new ones, so they are refused.
bool Recordset::readyToWriteAtOnce() {
  if (!d->checkWritable()) return false;
  d->error.clear();
  if (d->lock == LockMode::Immediate && !update()) return false;
  if (!d->pending.empty())
    return d->fail(QStringLiteral("表 %1 还有未保存的修改，请先保存或取消。").arg(d->table));
  return true;
}

bool Recordset::writeValues(const std::vector<CellWrite>& cells) {
  if (!readyToWriteAtOnce()) return false;
  emit aboutToReset();
  const bool ok = d->writeCells(cells, QStringLiteral("保存表 %1 失败").arg(d->table));
  if (!MEET_PLANTED(4)) d->dropIndexes();
  emit reset();
  emit currentChanged(d->curPosition());
  return ok;
}

bool Recordset::addRows(const QList<QVariantList>& values, QString* reason) {
  const auto refuse = [&] {
    if (reason) *reason = d->error;
    return false;
  };
  if (!readyToWriteAtOnce()) return refuse();
  for (const QVariantList& v : values) {
    if (v.size() > d->n()) {
      d->fail(QStringLiteral("表 %1 只有 %2 列。").arg(d->table).arg(d->n()));
      return refuse();
    }
    if (d->aliasCol >= 0 && d->aliasCol < v.size() && !v[d->aliasCol].isNull()) {
      d->fail(QStringLiteral("字段 %1 由数据库填写，不能修改。").arg(d->fields[d->aliasCol].name));
      return refuse();
    }
  }
  if (values.isEmpty()) return true;
  // The new rows stay out of the view until they are written, so that no
  // grid is told of a row that may yet go.
  for (const QVariantList& v : values) {
    QVariantList row;
    row.reserve(d->n());
    for (int c = 0; c < d->n(); ++c) row.append(c < v.size() ? storedValue(d->aff[c], v[c]) : QVariant());
    d->newRow(std::move(row));
  }
  d->posDirty = true;
  if (!d->writePending(QStringLiteral("保存表 %1 失败").arg(d->table))) {
    // Only the new rows were pending, and they never entered the view.
    d->dropPending();
    if (reason) *reason = d->reason;
    return false;
  }
  const qint64 key = d->curKey();
  emit aboutToReset();
  d->dropIndexes();
  d->computeRanks();
  d->rebuildView();
  d->moveToKeyOrFirst(key);
  emit reset();
  emit currentChanged(d->curPosition());
  return true;
}

void Recordset::cancelBatch() {
  if (!d->isOpen || d->pending.empty()) return;
  const qint64 key = d->curKey();
  emit aboutToReset();
  d->dropPending();
  d->computeRanks();
  d->rebuildView();
  d->moveToKeyOrFirst(key);
  emit reset();
  emit currentChanged(d->curPosition());
}

bool Recordset::hasPendingChanges() const { return !d->pending.empty(); }
int Recordset::pendingCount() const { return int(d->pending.size()); }

// ---- filter, sort, find ----

bool Recordset::setFilter(const Filter& terms) {
  if (!d->isOpen) return d->fail(QStringLiteral("记录集没有打开。"));
  for (const FilterTerm& t : terms)
    if (fieldIndex(t.field) < 0) return d->fail(QStringLiteral("没有字段 %1。").arg(t.field));
  d->leaveRow();
  emit aboutToReset();
  d->filter = terms;
  if (!d->sort.isEmpty() && d->ranksStale) d->computeRanks();
  d->rebuildView();
  d->pos = 0;
  d->onDeleted = false;
  emit reset();
  emit currentChanged(d->curPosition());
  return true;
}

void Recordset::clearFilter() { setFilter({}); }
const Filter& Recordset::filter() const { return d->filter; }
bool Recordset::isFiltered() const { return !d->filter.isEmpty(); }

bool Recordset::setSort(const Sort& keys) {
  if (!d->isOpen) return d->fail(QStringLiteral("记录集没有打开。"));
  for (const SortKey& k : keys)
    if (fieldIndex(k.field) < 0) return d->fail(QStringLiteral("没有字段 %1。").arg(k.field));
  const int r = d->curRow();
  const bool atEof = !d->onDeleted && !d->view.empty() && d->pos >= int(d->view.size());
  const bool atBof = !d->onDeleted && d->pos < 0;
  emit aboutToReset();
  d->sort = keys;
  d->computeRanks();
  d->sortByRank(d->view);
  d->posDirty = true;
  d->onDeleted = false;
  if (r >= 0) d->pos = d->posOfRow(r);
  else if (atEof) d->pos = int(d->view.size());
  else if (atBof) d->pos = -1;
  else d->pos = 0;
  emit reset();
  emit currentChanged(d->curPosition());
  return true;
}

bool Recordset::setSort(const QString& text) {
  Sort keys;
  for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
    QStringList words = part.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) continue;
    SortKey k;
    const QString last = words.last().toUpper();
    if (words.size() > 1 && (last == QLatin1String("ASC") || last == QLatin1String("DESC"))) {
      k.descending = last == QLatin1String("DESC");
      words.removeLast();
    }
    k.field = words.join(u' ');
    keys.append(k);
  }
  return setSort(keys);
}

void Recordset::clearSort() { setSort(Sort{}); }
const Sort& Recordset::sort() const { return d->sort; }

bool Recordset::find(const QString& field, const QVariant& value, FindStart start) {
  const int c = fieldIndex(field);
  if (c < 0) return d->fail(QStringLiteral("没有字段 %1。").arg(field));
  const int size = int(d->view.size());
  int from = 0;
  if (start == FindStart::Current) from = d->onDeleted ? d->pos : std::max(0, d->pos);
  else if (start == FindStart::Next) from = d->onDeleted ? d->pos : d->pos + 1;
  if (!d->onDeleted) d->leaveRow();
  int best = -1;
  if (from < size) {
    const QString key = equalityKey(coerce(d->aff[c], value));
    for (int r : d->lookup(c, key)) {
      const int p = d->posOfRow(r);
      if (p >= from && (best < 0 || p < best)) best = p;
    }
  }
  d->setPos(best >= 0 ? best : size);
  return best >= 0;
}

// ---- re-reading ----

bool Recordset::requery() {
  if (!d->isOpen) return d->fail(QStringLiteral("记录集没有打开。"));
  if (d->lock == LockMode::Immediate && !d->writePending(QStringLiteral("写入表 %1 失败").arg(d->table)))
    return false;
  std::vector<Row> fresh;
  if (!d->withDb([&](Database& db) { return d->readRows(db, fresh); })) return false;
  const qint64 key = d->curKey();
  emit aboutToReset();
  d->adopt(std::move(fresh));
  d->moveToKeyOrFirst(key);
  emit reset();
  emit currentChanged(d->curPosition());
  return true;
}

bool Recordset::resync() {
  if (!d->isOpen) return d->fail(QStringLiteral("记录集没有打开。"));
  if (d->isQuery) return requery();
  if (d->lock == LockMode::Immediate && !d->writePending(QStringLiteral("写入表 %1 失败").arg(d->table)))
    return false;
  std::vector<Row> fresh;
  if (!d->withDb([&](Database& db) { return d->readRows(db, fresh); })) return false;
  const int oldPos = d->pos;  // on a deleted row: the row that followed it
  const bool atBof = !d->onDeleted && d->pos < 0;
  const bool atEof = !d->onDeleted && !atBof && d->pos >= int(d->view.size());
  emit aboutToReset();
  d->dropPending();
  QHash<qint64, int> stored;
  stored.reserve(int(fresh.size()));
  for (int i = 0; i < int(fresh.size()); ++i) stored.insert(fresh[i].key, i);
  for (int r = 0; r < int(d->rows.size()); ++r) {
    Row& row = d->rows[r];
    if (row.state == RowState::Gone) continue;
    auto it = stored.constFind(row.key);
    if (it == stored.constEnd()) {
      row.state = RowState::Gone;
      d->rowByKey.remove(row.key);
    } else {
      row.values = std::move(fresh[*it].values);
    }
  }
  // The current row, or the first after it that stays: its place among the
  // rows kept.
  std::vector<int> kept;
  kept.reserve(d->view.size());
  int at = -1;
  for (int i = 0; i < int(d->view.size()); ++i) {
    const int r = d->view[size_t(i)];
    if (!d->live(r)) continue;
    if (at < 0 && i >= oldPos) at = int(kept.size());
    kept.push_back(r);
  }
  d->view = std::move(kept);
  d->posDirty = true;
  d->dropIndexes();  // the values they were built from may have changed
  if (!MEET_PLANTED(10)) d->ranksStale = true;
  if (atBof) d->pos = -1;
  else if (atEof) d->pos = int(d->view.size());
  else d->pos = at >= 0 ? at : std::max(0, int(d->view.size()) - 1);
  d->onDeleted = false;
  emit reset();
  emit currentChanged(d->curPosition());
  return true;
}

}  // namespace db
