#pragma once
// Shows a Recordset in a grid. Cells are edited in place and written into the
// recordset (which writes the row when the grid leaves it, in Immediate mode).
// The grid's current row and the recordset's current row follow each other:
// the user's move of the grid moves the recordset (where the recordset will
// not go, the grid goes back to where it stands), and every move of the
// recordset moves the grid. What the grid does of its own accord while rows
// come or go, or the view is rebuilt, never moves the recordset: on a row
// just deleted the grid shows no current row. Once a change is made, the
// grid's current row is the recordset's, whatever rows came or went above
// or below it. An edit of a cell makes its row current first; empty text
// for a Null cell (an editor hands an untouched Null cell back so) leaves
// it Null.
// Several models may show one recordset; each model serves one view.
// Every change of what the grid shows comes inside Qt's signals of item
// models: a row that comes or goes between its begin and end, a cell whose
// value changed (a new row's, a written row's, one set by any caller) named
// by a dataChanged() range that holds it, and a rebuild of the view, the
// recordset's close() and its destruction as a reset, after which the model
// has the rows and columns the recordset then shows (none once it is closed
// or gone). A model whose recordset is gone shows nothing and edits nothing.
#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>

#include "platform/db/recordset.h"

#include <QTableView>

namespace db {

class RecordsetModel : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit RecordsetModel(Recordset* rs, QObject* parent = nullptr);
  Recordset* recordset() const { return rs_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

  // Whole grid read-only (a read-only recordset is always shown read-only).
  void setReadOnly(bool ro);
  bool isReadOnly() const { return readOnly_; }
  // Only these columns editable (empty list: all columns).
  void setEditableColumns(const QList<int>& columns);

  // The header shown over `column` in place of its field name; the field
  // keeps its name. An empty caption shows the name again.
  void setColumnCaption(int column, const QString& caption);

  // Column layout kept by the model and applied to the attached view; a
  // width of 0 hides the column, as a zero-width grid column does.
  void setColumnHidden(int column, bool hidden);
  bool isColumnHidden(int column) const;
  void setColumnWidth(int column, int pixels);  // -1: the view's default
  int columnWidth(int column) const;
  void resetColumnWidths();  // all default widths, none hidden
  void applyLayout();        // re-applies hidden columns and widths to the view

  // Binds `view` to this model: extended selection where a row counts as
  // selected when it is selected whole (through its row header, or by
  // addToSelection), layout applied, current row synchronised both ways,
  // selection order tracked. The row headers are the record selectors: the
  // current row is marked in them, a click selects the row, and from the
  // keyboard Shift+Space selects the current row alone and Ctrl+Space adds it
  // to the selection or takes it out.
  // One view at a time: attaching again, to the same view or another,
  // replaces what bound the view before, and the view left (or one given
  // another model since) neither moves the recordset nor is moved by it.
  // The view attached shows the rows selected and the current row.
  void attach(QTableView* view);
  // The view attached, while it still shows this model.
  QTableView* view() const;

  // Selected rows in the order the user (or code) selected them.
  QList<Bookmark> selectedBookmarks() const;
  QList<int> selectedPositions() const;  // same order; rows not in the view left out
  int selectedCount() const;
  // Adds the bookmarked row to the selection (rows selected before stay).
  void addToSelection(Bookmark bm);
  // Adds the bookmarked rows, in the order given, after the rows selected
  // before; rows already selected keep their place. However many rows, the
  // grid is handed one selection of row ranges in one step.
  void addToSelection(const QList<Bookmark>& bookmarks);
  void clearSelection();
  // Shows the recordset's current row as the grid's current and only
  // selected row, scrolled into view: after a command moved or added a row,
  // the user sees which one changed.
  void showCurrentRow();

  // The record selector's mark of the current row.
  static const QString kCurrentRowMark;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void onAboutToReset();
  void onReset();
  void onCurrentChanged(int position);
  // Repaints the current-row mark where it was (`old`) and where it is.
  void repaintMarks(int old, int position);
  // Sets the grid's current row at `position` (none at -1) without moving
  // the recordset.
  void showInView(int position);
  // `column`, or the first column shown after it when it is hidden.
  int shownColumn(int column) const;
  void onViewCurrentRowChanged(const QItemSelectionModel* from, const QModelIndex& current);
  void onSelectionChanged(const QItemSelectionModel* from);
  // Whether `from` is the selection model of the view this model follows;
  // when it is not, the connections to it are dropped.
  bool following(const QItemSelectionModel* from);
  void letGoOfView();
  // Shows the rows selected that are still in the view as the view's
  // selection, the rows gone dropped from it.
  void showSelection();
  void onRecordsetDestroying();

  QPointer<Recordset> rs_;
  QPointer<QTableView> view_;
  QMetaObject::Connection currentRowConnection_, selectionConnection_;
  bool readOnly_ = false;
  QSet<int> editable_;
  QSet<int> hidden_;
  QHash<int, int> widths_;
  QHash<int, QString> captions_;
  // The columns shown, changed only inside a reset: a recordset reads a
  // table's fields before it announces the rebuild of its view.
  int columns_ = 0;
  int markedRow_ = -1;  // the row whose selector shows the mark
  QList<Bookmark> selection_;  // in selection order
  bool syncing_ = false;
  int changing_ = 0;  // rows coming or going, or the view rebuilt, right now
};

}  // namespace db
