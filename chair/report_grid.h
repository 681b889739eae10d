#pragma once
// The flex grid the report and booklet windows show their tables in: a table
// of cell texts with fixed heading rows and columns, a current cell and a
// selection, column widths in twips, and vertical merging of equal
// neighbouring cells in the columns switched on for it.
#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QVector>

namespace chair {

class ReportGridModel;

// One vertical merge: rows row1..row2 (row1 < row2) of column col.
struct GridMerge {
  int col = 0, row1 = 0, row2 = 0;
  bool operator==(const GridMerge&) const = default;
};

// How neighbouring equal cells merge. Only vertical merging is offered:
// kMergeRestrictColumns merges two cells of a column only where the cells to
// their left in the merging columns join too, so one unit's total never joins
// the next unit's.
enum GridMergeMode { kMergeNever = 0, kMergeFree = 1, kMergeRestrictColumns = 3 };

// The merges the grid shows for these texts: in every merge column, each run
// of two or more consecutive rows below the fixed rows with equal texts (and,
// restricted by columns, equal texts in every merging column to the left).
QVector<GridMerge> verticalMerges(const QVector<QStringList>& texts, int fixedRows,
                                  const QVector<bool>& mergeCols, int mode);

// The fixed heading columns stay in view while the other columns scroll
// sideways, so a row always shows whose it is.
class ReportGrid : public QTableView {
  Q_OBJECT
 public:
  explicit ReportGrid(QWidget* parent = nullptr);
  ~ReportGrid() override;

  int rows() const;
  int cols() const;
  // Texts inside the new size are kept; new cells are empty.
  void setRows(int rows);
  void setCols(int cols);
  int fixedRows() const { return fixedRows_; }
  int fixedCols() const { return fixedCols_; }
  void setFixedRows(int n);
  void setFixedCols(int n);

  QString text(int row, int col) const;
  void setText(int row, int col, const QString& text);
  // Replaces the whole table: one list per row, every row as long as the
  // longest (missing cells empty).
  void setTexts(const QVector<QStringList>& texts);
  const QVector<QStringList>& texts() const;
  // Empties every cell, the fixed ones too; size and widths stay.
  void clearTexts();

  // Column widths in twips.
  int colWidth(int col) const;
  void setColWidth(int col, int twips);

  // How a column's texts sit in their cells; centred unless set.
  void setColAlignment(int col, Qt::Alignment align);

  // Current cell and the selected rows (ascending).
  int row() const;
  int col() const;
  void setCurrent(int row, int col);
  QList<int> selectedRows() const;
  // The corner of the selected block opposite the current cell; the current
  // cell itself when no block holds it.
  int rowSel() const;
  int colSel() const;
  // Makes (row, col) current and selects the block from it to (rowSel, colSel).
  void selectCells(int row, int col, int rowSel, int colSel);

  // A cell's own background; an invalid colour gives the grid's default.
  void setCellBackground(int row, int col, const QColor& colour);
  QColor cellBackground(int row, int col) const;

  int mergeMode() const { return mergeMode_; }
  void setMergeMode(int mode);
  bool mergeCol(int col) const;
  void setMergeCol(int col, bool on);
  QVector<GridMerge> merges() const;

  // The view that shows the fixed columns over the scrolling ones (hidden
  // when nothing is fixed or nothing else to scroll).
  QTableView* fixedColumnsView() const { return frozen_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void updateGeometries() override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 private:
  void syncFrozen();
  void placeFrozen();
  int frozenWidth() const;
  void refreshSpans();
  void reapplyWidths();
  void scheduleSpans();

  ReportGridModel* model_;
  QTableView* frozen_;
  int fixedRows_ = 1, fixedCols_ = 1;
  int mergeMode_ = kMergeNever;
  QVector<bool> mergeCols_;
  QHash<int, int> widthsTw_;
  bool spansPending_ = false;
};

}  // namespace chair
