/*
 * Shows a table of texts in a view whose leftmost columns stay put while the rest scroll sideways.
 * One model holds the cells; the grid and a second view laid over its left edge both read it and
 * share one selection. Changes of size or content go through the model's reset, after which the
 * widths are set again, the overlay is synced and a recount of the merges is queued. Single cell
 * writes skip the reset and only announce the cell and queue the recount. Merges are computed from
 * the texts and applied as spans to both views.
 */
#include "chair/report_grid.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPalette>
#include <QScrollBar>

#include <algorithm>
#include <optional>

#include "common/window_util.h"

namespace chair {

// Walks each merging column downwards and closes a run at the first row that does not join the
// next one. With one fixed row and the texts heading, A, A, B, row 1 joins row 2, row 2 does not
// join row 3, so {c, 1, 2} is recorded; the single B gives nothing.
QVector<GridMerge> verticalMerges(const QVector<QStringList>& texts, int fixedRows,
                                  const QVector<bool>& mergeCols, int mode) {
  QVector<GridMerge> out;
  if (mode == kMergeNever) return out;
  const int rows = int(texts.size());
  // A row shorter than the others reads as empty there, so missing and empty cells count as equal
  // and can merge.
  auto cell = [&](int r, int c) { return c < texts[r].size() ? texts[r][c] : QString(); };
  auto joins = [&](int r, int c) {  // row r + 1 joins row r in column c
    if (cell(r, c) != cell(r + 1, c)) return false;
    // Restricted: every merging column to the left must join here too.
    if (mode == kMergeRestrictColumns)
      for (int left = 0; left < c; ++left)
        if (mergeCols[left] && cell(r, left) != cell(r + 1, left)) return false;
    return true;
  };
  for (int c = 0; c < mergeCols.size(); ++c) {
    if (!mergeCols[c]) continue;
    int start = fixedRows;
    for (int r = fixedRows; r < rows; ++r) {
      // The last row has no successor, so it falls through here and closes whatever run is still
      // open.
      if (r + 1 < rows && joins(r, c)) continue;
      if (r > start) out.append({c, start, r});
      start = r + 1;
    }
  }
  return out;
}

// Cell store behind both views. Backgrounds are keyed by row and column and alignments by column,
// not tied to the texts, so they stay at their positions when a reset brings new texts.
class ReportGridModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(texts.size()); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : cols; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) {
      const QStringList& row = texts[index.row()];
      return index.column() < row.size() ? row[index.column()] : QString();
    }
    // A cell's own colour is looked up first, so it also wins over the button colour of the fixed
    // cells.
    if (role == Qt::BackgroundRole) {
      const auto own = backgrounds.constFind({index.row(), index.column()});
      if (own != backgrounds.constEnd()) return QBrush(*own);
    }
    if (role == Qt::BackgroundRole && (index.row() < fixedRows || index.column() < fixedCols))
      return QBrush(QPalette().color(QPalette::Button));
    if (role == Qt::TextAlignmentRole) return int(alignments.value(index.column(), Qt::AlignCenter));
    return {};
  }
  void reset(QVector<QStringList> t, int c) {
    beginResetModel();
    texts = std::move(t);
    cols = c;
    // Every row is padded or cut to the column count, which lets text() and setText() index a row
    // after checking only the grid's bounds.
    for (QStringList& row : texts) row.resize(cols);
    endResetModel();
  }
  QVector<QStringList> texts;
  QHash<QPair<int, int>, QColor> backgrounds;
  int cols = 0;
  int fixedRows = 1, fixedCols = 1;
  QHash<int, Qt::Alignment> alignments;
};

ReportGrid::ReportGrid(QWidget* parent)
    : QTableView(parent), model_(new ReportGridModel(this)), frozen_(new QTableView(this)) {
  setModel(model_);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Pixel steps: by whole columns, a column would slide under the fixed ones
  // and stay out of reach.
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

  // The fixed columns: a second view of the same cells and selection, laid
  // over the left of the grid, scrolling up and down with it only.
  frozen_->setObjectName(QStringLiteral("fixedColumns"));
  frozen_->setModel(model_);
  frozen_->setSelectionModel(selectionModel());
  frozen_->setFocusPolicy(Qt::NoFocus);
  frozen_->horizontalHeader()->hide();
  frozen_->verticalHeader()->hide();
  frozen_->setSelectionBehavior(QAbstractItemView::SelectRows);
  frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  frozen_->setFrameShape(QFrame::NoFrame);
  frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll bars exchange raw values, so both views must count in the same unit, rows or
  // pixels.
  frozen_->setVerticalScrollMode(verticalScrollMode());
  viewport()->stackUnder(frozen_);
  // Width changes of a fixed column, dragged or set by code, are copied to the overlay, which then
  // has to grow or shrink with them.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
    if (col < fixedCols_) {
      frozen_->setColumnWidth(col, size);
      placeFrozen();
    }
  });
  connect(verticalHeader(), &QHeaderView::sectionResized, this,
          [this](int row, int, int size) { frozen_->setRowHeight(row, size); });
  // The bars are linked both ways. Setting a bar to the value it already has emits nothing, so the
  // exchange ends after one round.
  connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
          &QAbstractSlider::setValue);
  connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
          &QAbstractSlider::setValue);

  // A new grid has two rows and two columns, as the designer leaves it.
  model_->reset(QVector<QStringList>(2), 2);
  syncFrozen();
}

int ReportGrid::frozenWidth() const {
  int w = 0;
  for (int c = 0; c < std::min(fixedCols_, cols()); ++c) w += columnWidth(c);
  return w;
}

// Must follow every reset of the model and every change of the fixed columns, or the overlay would
// show columns that belong to the scrolling part.
void ReportGrid::syncFrozen() {
  // A reset of the cells forgets which columns the second view hid.
  for (int c = 0; c < cols(); ++c) {
    frozen_->setColumnHidden(c, c >= fixedCols_);
    if (c < fixedCols_) frozen_->setColumnWidth(c, columnWidth(c));
  }
  placeFrozen();
}

// The overlay appears only if there are both fixed and scrolling columns. It is clipped to the
// viewport, and its scroll position is taken over again because it may have been laid out anew.
void ReportGrid::placeFrozen() {
  const bool shown = fixedCols_ > 0 && fixedCols_ < cols();
  frozen_->setVisible(shown);
  if (!shown) return;
  const QRect port = viewport()->geometry();
  frozen_->setGeometry(port.x(), port.y(), std::min(frozenWidth(), port.width()), port.height());
  frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void ReportGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  placeFrozen();
}

void ReportGrid::updateGeometries() {
  QTableView::updateGeometries();
  placeFrozen();
}

QModelIndex ReportGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  const QModelIndex current = QTableView::moveCursor(action, modifiers);
  // Moving left onto a column under the fixed ones brings it out.
  if (action == MoveLeft && current.column() >= fixedCols_ && frozen_->isVisible()) {
    // With fixed columns 100 pixels wide and the target cell starting at 70, 30 pixels are
    // covered; lowering the scroll bar by 30 moves the cell to 100. This relies on the bar
    // counting pixels.
    const int hidden = frozenWidth() - visualRect(current).left();
    if (hidden > 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() - hidden);
  }
  return current;
}

void ReportGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
  // The fixed columns are always in view; scrolling to them would move the others.
  if (index.column() >= fixedCols_ || !frozen_->isVisible()) QTableView::scrollTo(index, hint);
}

ReportGrid::~ReportGrid() = default;

int ReportGrid::rows() const { return int(model_->texts.size()); }
int ReportGrid::cols() const { return model_->cols; }

void ReportGrid::setRows(int rows) {
  QVector<QStringList> t = model_->texts;
  t.resize(std::max(0, rows));
  model_->reset(std::move(t), model_->cols);
  reapplyWidths();
  scheduleSpans();
}

void ReportGrid::setCols(int cols) {
  model_->reset(model_->texts, std::max(0, cols));
  // New columns start without merging; the flags of columns cut off are lost, as are their texts.
  mergeCols_.resize(model_->cols);
  reapplyWidths();
  scheduleSpans();
}

void ReportGrid::setFixedRows(int n) {
  fixedRows_ = model_->fixedRows = n;
  scheduleSpans();
}

void ReportGrid::setFixedCols(int n) {
  fixedCols_ = model_->fixedCols = n;
  syncFrozen();
}

QString ReportGrid::text(int row, int col) const {
  if (row < 0 || row >= rows() || col < 0 || col >= cols()) return {};
  return model_->texts[row][col];
}

void ReportGrid::setText(int row, int col, const QString& text) {
  if (row < 0 || row >= rows() || col < 0 || col >= cols()) return;
  model_->texts[row][col] = text;
  const QModelIndex i = model_->index(row, col);
  emit model_->dataChanged(i, i);
  scheduleSpans();
}

void ReportGrid::setTexts(const QVector<QStringList>& texts) {
  int cols = 0;
  for (const QStringList& r : texts) cols = std::max(cols, int(r.size()));
  model_->reset(texts, cols);
  // Flags of columns that still exist survive new texts, but those beyond the new width are
  // dropped, so callers switch on merging after setting the texts.
  mergeCols_.resize(cols);
  reapplyWidths();
  scheduleSpans();
}

void ReportGrid::reapplyWidths() {
  for (auto it = widthsTw_.constBegin(); it != widthsTw_.constEnd(); ++it)
    setColumnWidth(it.key(), common::tw(it.value()));
  syncFrozen();
}

const QVector<QStringList>& ReportGrid::texts() const { return model_->texts; }

void ReportGrid::clearTexts() {
  QVector<QStringList> t(model_->texts.size());
  model_->reset(std::move(t), model_->cols);
  reapplyWidths();
  scheduleSpans();
}

int ReportGrid::colWidth(int col) const {
  // Kept in twips as set, so repeated widening does not lose to pixel rounding.
  const auto it = widthsTw_.constFind(col);
  // A width never set in twips is converted from the pixels on screen at 15 twips to a pixel.
  return it != widthsTw_.constEnd() ? *it : columnWidth(col) * 15;
}

void ReportGrid::setColWidth(int col, int twips) {
  widthsTw_[col] = twips;
  setColumnWidth(col, common::tw(twips));
}

// Without a current cell both give 0, which cannot be told from a current cell in row or column 0.
int ReportGrid::row() const { return currentIndex().isValid() ? currentIndex().row() : 0; }
int ReportGrid::col() const { return currentIndex().isValid() ? currentIndex().column() : 0; }

void ReportGrid::setColAlignment(int col, Qt::Alignment align) {
  model_->alignments.insert(col, align);
  // The alignment is kept even for a column that does not exist yet; only the repaint needs real
  // cells.
  if (rows() > 0 && col >= 0 && col < cols())
    emit model_->dataChanged(model_->index(0, col), model_->index(rows() - 1, col), {Qt::TextAlignmentRole});
}

void ReportGrid::setCurrent(int row, int col) { setCurrentIndex(model_->index(row, col)); }

namespace {
// The selected block holding the current cell, if any.
std::optional<QItemSelectionRange> blockOf(const QTableView& view) {
  const QModelIndex cur = view.currentIndex();
  if (!cur.isValid() || !view.selectionModel()) return std::nullopt;
  for (const QItemSelectionRange& r : view.selectionModel()->selection())
    if (r.contains(cur)) return r;
  return std::nullopt;
}
}  // namespace

int ReportGrid::rowSel() const {
  const auto b = blockOf(*this);
  if (!b) return row();
  // For a block of rows 2 to 5, current row 2 gives 5 and current row 5 gives 2. A current row
  // inside the block gives the top.
  return row() == b->top() ? b->bottom() : b->top();
}

int ReportGrid::colSel() const {
  const auto b = blockOf(*this);
  if (!b) return col();
  return col() == b->left() ? b->right() : b->left();
}

// Works on the selection model directly, so the block stays exactly as given although the view
// itself selects whole rows. The current cell is moved without touching the selection, then the
// block replaces it. The corners are sorted because a selection range runs from top left to bottom
// right.
void ReportGrid::selectCells(int row, int col, int rowSel, int colSel) {
  const QModelIndex cur = model_->index(row, col);
  selectionModel()->setCurrentIndex(cur, QItemSelectionModel::NoUpdate);
  const QItemSelection block(model_->index(qMin(row, rowSel), qMin(col, colSel)),
                             model_->index(qMax(row, rowSel), qMax(col, colSel)));
  selectionModel()->select(block, QItemSelectionModel::ClearAndSelect);
}

void ReportGrid::setCellBackground(int row, int col, const QColor& colour) {
  if (colour.isValid())
    model_->backgrounds.insert({row, col}, colour);
  else
    model_->backgrounds.remove({row, col});
  const QModelIndex i = model_->index(row, col);
  emit model_->dataChanged(i, i, {Qt::BackgroundRole});
}

QColor ReportGrid::cellBackground(int row, int col) const { return model_->backgrounds.value({row, col}); }

QList<int> ReportGrid::selectedRows() const {
  QList<int> out;
  // Only rows selected across all their columns count, so a narrower block made by selectCells()
  // yields no rows. The ranges come in no fixed order, hence the sort.
  for (const QModelIndex& i : selectionModel()->selectedRows()) out << i.row();
  std::sort(out.begin(), out.end());
  return out;
}

void ReportGrid::setMergeMode(int mode) {
  mergeMode_ = mode;
  scheduleSpans();
}

bool ReportGrid::mergeCol(int col) const { return col >= 0 && col < mergeCols_.size() && mergeCols_[col]; }

void ReportGrid::setMergeCol(int col, bool on) {
  if (col < 0) return;
  // A flag may be set for a column before it exists; the list grows to hold it.
  if (col >= mergeCols_.size()) mergeCols_.resize(col + 1);
  mergeCols_[col] = on;
  scheduleSpans();
}

QVector<GridMerge> ReportGrid::merges() const {
  return verticalMerges(model_->texts, fixedRows_, mergeCols_, mergeMode_);
}

void ReportGrid::scheduleSpans() {
  // Many cell writes in a row cost one recount of the merges, once the
  // writer hands control back.
  if (spansPending_) return;
  spansPending_ = true;
  QMetaObject::invokeMethod(this, &ReportGrid::refreshSpans, Qt::QueuedConnection);
}

void ReportGrid::refreshSpans() {
  // Cleared first, so that a change from here on queues a new recount.
  spansPending_ = false;
  clearSpans();
  // Spans belong to a view, not to the model, so the overlay needs its own copy for the fixed
  // columns. Old spans are dropped first because setSpan only adds or alters.
  frozen_->clearSpans();
  for (const GridMerge& m : merges()) {
    setSpan(m.row1, m.col, m.row2 - m.row1 + 1, 1);
    if (m.col < fixedCols_) frozen_->setSpan(m.row1, m.col, m.row2 - m.row1 + 1, 1);
  }
}

}  // namespace chair
