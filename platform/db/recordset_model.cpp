#include "platform/db/recordset_model.h"
#include "platform/db/recordset_planted.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTableView>

#include <algorithm>
#include <vector>

namespace db {

namespace {
// Pixels of the row headers, by which whole rows are picked: wide enough to
// hit at a glance.
constexpr int kRecordSelectorWidth = 26;

// Whole rows at these positions as one selection, a range for each run of
// neighbouring rows. The selection model compares every range it is handed
// with every range it holds, so rows handed one by one, or one range a row,
// cost the square of their number.
QItemSelection wholeRows(const QAbstractItemModel& model, std::vector<int> positions) {
  QItemSelection sel;
  const int last = model.columnCount() - 1;
  if (last < 0 || positions.empty()) return sel;
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  for (std::size_t i = 0; i < positions.size();) {
    std::size_t j = i;
    while (j + 1 < positions.size() && positions[j + 1] == positions[j] + 1) ++j;
    sel.append(QItemSelectionRange(model.index(positions[i], 0), model.index(positions[j], last)));
    i = j + 1;
  }
  return sel;
}
}  // namespace

const QString RecordsetModel::kCurrentRowMark = QStringLiteral("▶");

RecordsetModel::RecordsetModel(Recordset* rs, QObject* parent)
    : QAbstractTableModel(parent), rs_(rs), columns_(rs->isOpen() ? rs->fieldCount() : 0) {
  connect(rs, &Recordset::aboutToReset, this, &RecordsetModel::onAboutToReset);
  connect(rs, &Recordset::reset, this, &RecordsetModel::onReset);
  connect(rs, &Recordset::destroying, this, &RecordsetModel::onRecordsetDestroying);
  // While a row comes or goes the grid's selection model moves its current
  // index and selection off the rows that shift, of its own accord: none of
  // that is the user's, and the recordset, in the middle of its own change,
  // is not moved by it. The mark stays on its row, and the grid's current
  // index is put back there once the change is made; the recordset then
  // tells where it stands.
  connect(rs, &Recordset::rowAboutToBeAppended, this, [this](int p) {
    ++changing_;
    if (markedRow_ >= p) ++markedRow_;
    beginInsertRows({}, p, p);
  });
  connect(rs, &Recordset::rowAppended, this, [this](int) {
    endInsertRows();
    --changing_;
    // Inside a move the grid asked for, the grid is set where it ends.
    if (!syncing_) showInView(markedRow_);
  });
  connect(rs, &Recordset::rowAboutToBeRemoved, this, [this](int p) {
    selection_.removeAll(rs_->bookmarkAt(p));
    ++changing_;
    if (markedRow_ == p) markedRow_ = -1;
    else if (markedRow_ > p || (MEET_PLANTED(22) && markedRow_ >= 0)) --markedRow_;
    beginRemoveRows({}, p, p);
  });
  connect(rs, &Recordset::rowRemoved, this, [this](int) {
    endRemoveRows();
    --changing_;
    if (!syncing_) showInView(markedRow_);
  });
  connect(rs, &Recordset::valueChanged, this, [this](int p, int c) {
    if (MEET_PLANTED(23) && isColumnHidden(c)) return;
    const QModelIndex i = index(p, c);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
  });
  connect(rs, &Recordset::currentChanged, this, &RecordsetModel::onCurrentChanged);
}

int RecordsetModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !rs_ ? 0 : rs_->recordCount();
}

int RecordsetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !rs_ ? 0 : columns_;
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const {
  if (!rs_ || !index.isValid() || index.column() >= columns_) return {};
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  return rs_->valueAt(index.row(), index.column());
}

bool RecordsetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!rs_ || !index.isValid() || index.column() >= columns_ || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
  const QVariant old = rs_->valueAt(index.row(), index.column());
  // An untouched Null cell comes back from the editor as empty text.
  if (old.isNull() && value.toString().isEmpty()) return true;
  if (!rs_->setAbsolutePosition(index.row())) return false;
  return rs_->setValue(index.column(), value);
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex& index) const {
  if (!index.isValid() || !rs_ || index.column() >= columns_) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  const bool editable = !readOnly_ && !rs_->isReadOnly() &&
                        (editable_.isEmpty() || editable_.contains(index.column())) &&
                        !rs_->field(index.column()).rowidAlias;
  if (editable) f |= Qt::ItemIsEditable;
  return f;
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation o, int role) const {
  if (!rs_) return {};
  if (o == Qt::Vertical) {
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    if (role == Qt::DisplayRole) return section == rs_->absolutePosition() ? kCurrentRowMark : QString();
    return {};
  }
  if (role != Qt::DisplayRole || section < 0 || section >= columns_) return {};
  const QString caption = captions_.value(section);
  return caption.isEmpty() ? rs_->fieldName(section) : caption;
}

void RecordsetModel::setColumnCaption(int column, const QString& caption) {
  if (caption.isEmpty()) captions_.remove(column);
  else captions_.insert(column, caption);
  if (column >= 0 && column < columnCount()) emit headerDataChanged(Qt::Horizontal, column, column);
}

void RecordsetModel::setReadOnly(bool ro) { readOnly_ = ro; }

void RecordsetModel::setEditableColumns(const QList<int>& columns) {
  editable_ = QSet<int>(columns.begin(), columns.end());
}

void RecordsetModel::setColumnHidden(int column, bool hidden) {
  if (hidden) hidden_.insert(column);
  else hidden_.remove(column);
  applyLayout();
}

bool RecordsetModel::isColumnHidden(int column) const {
  return hidden_.contains(column) || widths_.value(column, -1) == 0;
}

void RecordsetModel::setColumnWidth(int column, int pixels) {
  if (pixels < 0) widths_.remove(column);
  else widths_.insert(column, pixels);
  applyLayout();
}

int RecordsetModel::columnWidth(int column) const { return widths_.value(column, -1); }

void RecordsetModel::resetColumnWidths() {
  widths_.clear();
  hidden_.clear();
  applyLayout();
}

void RecordsetModel::applyLayout() {
  QTableView* const v = view();
  if (!v) return;
  const int def = v->horizontalHeader()->defaultSectionSize();
  for (int c = 0; c < columnCount(); ++c) {
    const bool hide = isColumnHidden(c);
    v->setColumnHidden(c, hide);
    if (!hide) v->setColumnWidth(c, widths_.value(c, def));
  }
}

QTableView* RecordsetModel::view() const { return view_ && view_->model() == this ? view_.data() : nullptr; }

void RecordsetModel::letGoOfView() {
  disconnect(currentRowConnection_);
  disconnect(selectionConnection_);
  // The keys of a view attached before are no longer this model's to take.
  if (view_) view_->removeEventFilter(this);
}

bool RecordsetModel::following(const QItemSelectionModel* from) {
  if (view_ && view_->model() == this && view_->selectionModel() == from) return true;
  // A view given another model keeps the selection model it had over this
  // one, and that one still answers this model's rows coming and going.
  if (!view_ || view_->model() != this) letGoOfView();
  return false;
}

void RecordsetModel::attach(QTableView* view) {
  // A second binding would move the recordset twice for one click: the
  // second time to the row that came to the place clicked once the first
  // move's write took a row out.
  letGoOfView();
  view_ = view;
  view->setModel(this);
  // Cells are picked one by one; whole rows are selected through the row
  // headers, which is what counts as a selected row.
  view->setSelectionBehavior(QAbstractItemView::SelectItems);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The row headers carry no more than the mark; without a width of their
  // own they shrink to a strip that is hard to hit.
  view->verticalHeader()->setVisible(true);
  view->verticalHeader()->setMinimumWidth(kRecordSelectorWidth);
  view->installEventFilter(this);
  QItemSelectionModel* sm = view->selectionModel();
  currentRowConnection_ = connect(sm, &QItemSelectionModel::currentRowChanged, this,
                                  [this, sm](const QModelIndex& cur, const QModelIndex&) { onViewCurrentRowChanged(sm, cur); });
  selectionConnection_ = connect(sm, &QItemSelectionModel::selectionChanged, this,
                                 [this, sm](const QItemSelection&, const QItemSelection&) { onSelectionChanged(sm); });
  applyLayout();
  showSelection();
  if (rs_) onCurrentChanged(rs_->absolutePosition());
}

void RecordsetModel::showSelection() {
  if (!view() || !rs_) return;
  QList<Bookmark> kept;
  std::vector<int> rows;
  for (Bookmark bm : selection_) {
    const int p = rs_->positionOf(bm);
    if (p < 0) continue;
    kept.append(bm);
    rows.push_back(p);
  }
  selection_ = kept;
  const QScopedValueRollback<bool> quiet(syncing_, true);
  view_->selectionModel()->select(wholeRows(*this, std::move(rows)), QItemSelectionModel::ClearAndSelect);
}

QList<Bookmark> RecordsetModel::selectedBookmarks() const {
  QList<Bookmark> out;
  if (!rs_) return out;
  for (Bookmark bm : selection_)
    if (rs_->positionOf(bm) >= 0) out.append(bm);
  return out;
}

QList<int> RecordsetModel::selectedPositions() const {
  QList<int> out;
  if (!rs_) return out;
  for (Bookmark bm : selection_) {
    const int p = rs_->positionOf(bm);
    if (p >= 0) out.append(p);
  }
  return out;
}

int RecordsetModel::selectedCount() const { return selectedPositions().size(); }

void RecordsetModel::addToSelection(Bookmark bm) { addToSelection(QList<Bookmark>{bm}); }

void RecordsetModel::addToSelection(const QList<Bookmark>& bookmarks) {
  if (!rs_) return;
  // Rows are told apart by their places: a row may be named by two
  // bookmarks (a new row's temporary one and its rowid's).
  std::vector<char> listed(std::size_t(rowCount()), 0);
  for (Bookmark bm : selection_)
    if (const int p = rs_->positionOf(bm); p >= 0) listed[std::size_t(p)] = 1;
  std::vector<int> rows;
  for (Bookmark bm : bookmarks) {
    const int p = rs_->positionOf(bm);
    if (p < 0 || listed[std::size_t(p)]) continue;
    listed[std::size_t(p)] = 1;
    selection_.append(bm);
    rows.push_back(p);
  }
  if (!view() || rows.empty()) return;
  // A selection model compares what it is handed with all it holds, range by
  // range: what it holds is taken out and handed back in the same selection
  // as the new rows. Rows it held whole stay whole; a cell pick stays beside
  // them, less the rows now selected whole.
  QItemSelectionModel* sm = view_->selectionModel();
  const QItemSelection held = sm->selection();
  const int last = columnCount() - 1;
  std::vector<char> added(std::size_t(rowCount()), 0);
  for (int p : rows) added[std::size_t(p)] = 1;
  QItemSelection cells;
  for (const QItemSelectionRange& r : held) {
    if (r.left() == 0 && r.right() == last) {
      for (int p = r.top(); p <= r.bottom(); ++p) rows.push_back(p);
      continue;
    }
    for (int p = r.top(); p <= r.bottom(); ++p) {
      if (added[std::size_t(p)]) continue;
      int q = p;
      while (q < r.bottom() && !added[std::size_t(q) + 1]) ++q;
      cells.append(QItemSelectionRange(index(p, r.left()), index(q, r.right())));
      p = q;
    }
  }
  QItemSelection sel = wholeRows(*this, std::move(rows));
  sel.append(cells);
  const QScopedValueRollback<bool> quiet(syncing_, true);
  sm->clearSelection();
  sm->select(sel, QItemSelectionModel::Select);
}

void RecordsetModel::clearSelection() {
  selection_.clear();
  if (view()) {
    const QScopedValueRollback<bool> quiet(syncing_, true);
    view_->selectionModel()->clearSelection();
  }
}

void RecordsetModel::showCurrentRow() {
  if (!rs_) return;
  const int p = rs_->absolutePosition();
  clearSelection();
  if (p < 0 || p >= rowCount()) return;
  addToSelection(rs_->bookmarkAt(p));
  if (!view()) return;
  QItemSelectionModel* sm = view_->selectionModel();
  const QModelIndex target = index(p, shownColumn(sm->currentIndex().column()));
  {
    const QScopedValueRollback<bool> quiet(syncing_, true);
    sm->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
  }
  view_->scrollTo(target);
}

bool RecordsetModel::eventFilter(QObject* watched, QEvent* event) {
  // The view is looked at only for a key, and only through what it is now: a
  // view being destroyed still gets events (its focus leaves, its children
  // go) when it is no table view any more, and those pass untouched.
  if (event->type() != QEvent::KeyPress) return false;
  auto* view = qobject_cast<QTableView*>(watched);
  // A view may have been handed to another model since.
  if (!view || view->model() != this) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  if (key->key() != Qt::Key_Space || (mods != Qt::ShiftModifier && mods != Qt::ControlModifier)) return false;
  QItemSelectionModel* sm = view->selectionModel();
  const int row = sm ? sm->currentIndex().row() : -1;
  // Taken either way, so that the space never opens the cell for editing.
  if (row < 0) return true;
  const QModelIndex at = index(row, 0);
  if (mods == Qt::ShiftModifier)
    sm->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  else if (sm->isRowSelected(row, QModelIndex()))
    sm->select(at, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
  else
    sm->select(at, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  return true;
}

void RecordsetModel::onAboutToReset() {
  ++changing_;
  beginResetModel();
}

void RecordsetModel::onReset() {
  // A closed recordset keeps the names of its fields; it shows none.
  columns_ = rs_ && rs_->isOpen() ? rs_->fieldCount() : 0;
  endResetModel();
  --changing_;
  if (!view() || !rs_) return;
  applyLayout();
  // Bookmarks outlive a re-sort or re-read: show the rows still present as
  // selected again.
  showSelection();
  onCurrentChanged(rs_->absolutePosition());
}

void RecordsetModel::onRecordsetDestroying() {
  // Still whole while it tells this: the rows go inside the reset, as
  // every count of a model must change.
  beginResetModel();
  rs_ = nullptr;
  columns_ = 0;
  markedRow_ = -1;
  selection_.clear();
  endResetModel();
}

void RecordsetModel::repaintMarks(int old, int position) {
  const int rows = rowCount();
  // The grid's own row headers are repainted where the mark was and is: a
  // notice of changed header data would have the grid lay out its headers and
  // scroll bars again, for every step of a walk over the rows.
  if (view_ && view_->model() == this) {
    QHeaderView* selectors = view_->verticalHeader();
    QWidget* viewport = selectors->viewport();
    for (int r : {old, position})
      if (r >= 0 && r < rows)
        viewport->update(0, selectors->sectionViewportPosition(r), viewport->width(), selectors->sectionSize(r));
    return;
  }
  for (int r : {old, position})
    if (r >= 0 && r < rows) emit headerDataChanged(Qt::Vertical, r, r);
}

void RecordsetModel::onCurrentChanged(int position) {
  // The mark moves to the new current row, whoever moved it.
  if (position != markedRow_) {
    const int old = markedRow_;
    markedRow_ = position;
    repaintMarks(old, position);
  }
  if (!syncing_) showInView(position);
}

void RecordsetModel::showInView(int position) {
  if (!view_ || view_->model() != this) return;
  QItemSelectionModel* sm = view_->selectionModel();
  if (!sm) return;
  const QModelIndex now = sm->currentIndex();
  const QModelIndex target = position >= 0 && position < rowCount() ? index(position, shownColumn(now.column())) : QModelIndex();
  if (now.row() == target.row() && target.isValid() == now.isValid()) return;
  const QScopedValueRollback<bool> quiet(syncing_, true);
  sm->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
}

int RecordsetModel::shownColumn(int column) const {
  // The current cell goes to a column the user can see: from a hidden one
  // the arrows would not move the grid's current row.
  int col = std::max(0, column);
  while (col < columnCount() - 1 && isColumnHidden(col)) ++col;
  return col;
}

void RecordsetModel::onViewCurrentRowChanged(const QItemSelectionModel* from, const QModelIndex& current) {
  if (!following(from) || syncing_ || changing_ > 0 || !rs_ || !current.isValid()) return;
  {
    const QScopedValueRollback<bool> quiet(syncing_, true);
    rs_->setAbsolutePosition(current.row());
  }
  // Where the recordset would not go (the write of the row it left took the
  // row asked for out of the view), the grid goes back to where it stands.
  showInView(rs_->absolutePosition());
}

void RecordsetModel::onSelectionChanged(const QItemSelectionModel* from) {
  if (!following(from) || syncing_ || changing_ > 0 || !rs_) return;
  QItemSelectionModel* sm = view_->selectionModel();
  // Which rows are selected whole, read from the ranges once: a range across
  // every column selects its rows, and only a row that a narrower range
  // covers is asked about alone. Asking row by row, each answer a walk over
  // every range, costs the square of a selection of many rows.
  const int rows = rowCount();
  const int last = columnCount() - 1;
  enum : char { Unknown, Whole, NotWhole };
  std::vector<char> state(std::size_t(std::max(rows, 0)), Unknown);
  std::vector<int> partly;
  for (const QItemSelectionRange& r : sm->selection()) {
    const bool across = r.left() == 0 && r.right() == last;
    for (int p = std::max(r.top(), 0); p <= std::min(r.bottom(), rows - 1); ++p) {
      if (across) state[std::size_t(p)] = Whole;
      else partly.push_back(p);
    }
  }
  for (int p : partly) {
    char& s = state[std::size_t(p)];
    if (s == Unknown) s = sm->isRowSelected(p, QModelIndex()) ? Whole : NotWhole;
  }
  // Keep the order in which rows became selected: rows already listed keep
  // their place, newly whole-selected rows go to the end. A row is listed by
  // its place: a new row picked before it was written is listed under its
  // temporary bookmark, and bookmarkAt() gives it another.
  QList<Bookmark> kept;
  for (Bookmark bm : selection_) {
    const int p = rs_->positionOf(bm);
    if (p >= 0 && state[std::size_t(p)] == Whole) {
      kept.append(bm);
      state[std::size_t(p)] = NotWhole;
    }
  }
  for (int p = 0; p < rows; ++p)
    if (state[std::size_t(p)] == Whole) kept.append(rs_->bookmarkAt(p));
  selection_ = kept;
}

}  // namespace db
