#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QTableView>
#include <QTest>

#include <memory>

#include "db_fixture.h"
#include "platform/db/recordset_model.h"
#include "recordset_reference.h"
#include "time_bounds.h"

using namespace dbtest;
using db::LockMode;
using db::Recordset;
using db::RecordsetModel;

TEST(RecordsetModel, ShowsAndEditsTheRecordset) {
  const QString path = peopleDb();
  Recordset rs;
  ASSERT_TRUE(rs.open(path, "人员", LockMode::Immediate));
  RecordsetModel model(&rs);
  QTableView view;
  model.attach(&view);
  EXPECT_EQ(model.rowCount(), 6);
  EXPECT_EQ(model.columnCount(), 5);
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "姓名");
  EXPECT_EQ(model.data(model.index(1, 1)).toString(), "李四");
  EXPECT_TRUE(model.data(model.index(5, 2)).isNull());
  EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);  // 行号

  // An edit goes into the row and is written when the grid leaves it.
  ASSERT_TRUE(model.setData(model.index(2, 2), "新单位"));
  EXPECT_EQ(rs.absolutePosition(), 2);
  EXPECT_EQ(rs.value("单位").toString(), "新单位");
  view.setCurrentIndex(model.index(4, 1));
  EXPECT_EQ(rs.absolutePosition(), 4);
  EXPECT_EQ(dump(path, "select 单位 from 人员 where 行号 = 3"), QStringList{"新单位"});
  // An untouched Null cell stays Null.
  ASSERT_TRUE(model.setData(model.index(5, 2), ""));
  EXPECT_TRUE(rs.valueAt(5, 2).isNull());

  // The recordset's moves move the grid.
  rs.moveLast();
  EXPECT_EQ(view.currentIndex().row(), 5);
  rs.addNew({"姓名"}, {"新人"});
  EXPECT_EQ(model.rowCount(), 7);
  EXPECT_EQ(view.currentIndex().row(), 6);
  EXPECT_EQ(model.data(model.index(6, 1)).toString(), "新人");
  rs.moveFirst();
  rs.deleteCurrent();
  EXPECT_EQ(model.rowCount(), 6);
  rs.setFilter({{"单位", "abc"}});
  EXPECT_EQ(model.rowCount(), 1);

  model.setEditableColumns({2});
  EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
  EXPECT_TRUE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
  model.setReadOnly(true);
  EXPECT_FALSE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
}

TEST(RecordsetModel, ColumnLayoutAndSelectionOrder) {
  Recordset rs;
  ASSERT_TRUE(rs.open(peopleDb(), "人员", LockMode::Batch));
  RecordsetModel model(&rs);
  QTableView view;
  model.attach(&view);
  model.setColumnHidden(0, true);
  model.setColumnWidth(3, 0);
  model.setColumnWidth(1, 123);
  EXPECT_TRUE(view.isColumnHidden(0));
  EXPECT_TRUE(view.isColumnHidden(3));
  EXPECT_EQ(view.columnWidth(1), 123);
  model.resetColumnWidths();
  EXPECT_FALSE(view.isColumnHidden(0));
  EXPECT_FALSE(view.isColumnHidden(3));

  // A cell pick is not a selected row; whole rows count, in picking order.
  view.selectionModel()->select(model.index(1, 1), QItemSelectionModel::Select);
  EXPECT_EQ(model.selectedCount(), 0);
  view.selectionModel()->clearSelection();
  view.selectRow(4);
  view.selectionModel()->select(model.index(1, 0),
                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
  model.addToSelection(rs.bookmarkAt(3));
  EXPECT_EQ(model.selectedPositions(), (QList<int>{4, 1, 3}));
  const QList<db::Bookmark> marks = model.selectedBookmarks();

  // The selection survives a sort, rows listed in the same order.
  rs.setSort("姓名 DESC");
  EXPECT_EQ(model.selectedBookmarks(), marks);
  EXPECT_TRUE(view.selectionModel()->isRowSelected(rs.positionOf(marks[0]), {}));
  // Deleting the selected rows by bookmark empties the selection.
  for (db::Bookmark bm : marks) {
    ASSERT_TRUE(rs.setBookmark(bm));
    ASSERT_TRUE(rs.deleteCurrent());
  }
  EXPECT_EQ(model.selectedCount(), 0);
  EXPECT_EQ(model.rowCount(), 3);
}

namespace {
// Gathers what a widget paints.
class PaintWatch : public QObject {
public:
  explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
  QRegion region;
};
}  // namespace

TEST(RecordsetModel, RecordSelectorsMarkTheCurrentRowAndSelectRows) {
  Recordset rs;
  ASSERT_TRUE(rs.open(peopleDb(), "人员", LockMode::Batch));
  RecordsetModel model(&rs);
  QTableView view;
  view.verticalHeader()->hide();
  model.attach(&view);
  view.setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
  view.resize(400, 300);
  view.show();
  QCoreApplication::processEvents();
  QHeaderView* selectors = view.verticalHeader();
  EXPECT_TRUE(selectors->isVisible());
  EXPECT_GE(selectors->width(), 24);

  // The mark follows the current row, however it moves.
  auto marked = [&] {
    QList<int> rows;
    for (int r = 0; r < model.rowCount(); ++r)
      if (model.headerData(r, Qt::Vertical).toString() == RecordsetModel::kCurrentRowMark) rows << r;
    return rows;
  };
  rs.moveFirst();
  EXPECT_EQ(marked(), QList<int>{0});
  // Where the mark was and where it went are painted again.
  QCoreApplication::processEvents();
  PaintWatch painted(selectors->viewport());
  rs.moveNext();
  QCoreApplication::processEvents();
  EXPECT_EQ(marked(), QList<int>{1});
  for (int row : {0, 1})
    EXPECT_TRUE(painted.region.contains(QRect(0, selectors->sectionViewportPosition(row),
                                              selectors->viewport()->width(), selectors->sectionSize(row))))
        << row;
  view.setCurrentIndex(model.index(3, 1));
  EXPECT_EQ(marked(), QList<int>{3});

  // A click on a selector selects its row; with Ctrl, adds it.
  auto clickSelector = [&](int row, Qt::KeyboardModifiers mods) {
    const QPoint at(selectors->width() / 2, selectors->sectionViewportPosition(row) + selectors->sectionSize(row) / 2);
    QTest::mouseClick(selectors->viewport(), Qt::LeftButton, mods, at);
  };
  clickSelector(2, {});
  EXPECT_EQ(model.selectedPositions(), QList<int>{2});
  clickSelector(4, Qt::ControlModifier);
  EXPECT_EQ(model.selectedPositions(), (QList<int>{2, 4}));

  // From the keyboard: Shift+Space selects the current row alone, Ctrl+Space
  // adds it or takes it out; no cell opens for editing.
  view.setCurrentIndex(model.index(1, 1));
  QTest::keyClick(&view, Qt::Key_Space, Qt::ShiftModifier);
  EXPECT_EQ(model.selectedPositions(), QList<int>{1});
  for (int i = 0; i < 4; ++i) QTest::keyClick(&view, Qt::Key_Down, Qt::ControlModifier);
  ASSERT_EQ(view.currentIndex().row(), 5);
  QTest::keyClick(&view, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(model.selectedPositions(), (QList<int>{1, 5}));
  QTest::keyClick(&view, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(model.selectedPositions(), QList<int>{1});
  EXPECT_EQ(view.viewport()->findChild<QLineEdit*>(), nullptr);
}

TEST(RecordsetModel, ACaptionStandsOverTheColumnInPlaceOfItsName) {
  Recordset rs;
  ASSERT_TRUE(rs.open(peopleDb(), "人员", LockMode::Batch));
  RecordsetModel model(&rs);
  model.setColumnCaption(2, "所在单位");
  EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "所在单位");
  EXPECT_EQ(rs.fieldName(2), "单位");
  model.setColumnCaption(2, "");
  EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "单位");
}

namespace {
// Goes with the view it sits in, and on its way hands the view the key that
// would select the current row.
class KeyOnLeaving : public QWidget {
public:
  using QWidget::QWidget;
  ~KeyOnLeaving() override {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::ShiftModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(parentWidget(), &key);
  }
};
}  // namespace

TEST(RecordsetModel, AViewBeingDestroyedIsLeftAlone) {
  Recordset rs;
  ASSERT_TRUE(rs.open(peopleDb(), "人员", LockMode::Batch));
  RecordsetModel model(&rs);
  auto* view = new QTableView;
  new KeyOnLeaving(view);
  model.attach(view);
  view->setCurrentIndex(model.index(2, 1));
  view->show();
  QApplication::setActiveWindow(view);
  view->setFocus();
  QCoreApplication::processEvents();
  ASSERT_EQ(model.selectedCount(), 0);
  // Its focus leaving and its children going reach the filter while the
  // view is no table view any more: nothing of it is looked at.
  delete view;
  EXPECT_EQ(model.view(), nullptr);
  EXPECT_EQ(model.selectedCount(), 0);
}

namespace {
// A people table of `rows` rows, filled by the database itself.
QString manyPeopleDb(int rows) {
  return makeDb({"create table 人员 (行号 INTEGER PRIMARY KEY, 姓名 TEXT, 单位 TEXT)",
                 QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                         "insert into 人员 (姓名, 单位) select 'p' || i, 'u' || (i % 7) from n")
                     .arg(rows)});
}
}  // namespace

TEST(RecordsetModel, ManyRowsAtOnceAreSelectedAsOneByOne) {
  Recordset rs;
  ASSERT_TRUE(rs.open(manyPeopleDb(1200), "人员", LockMode::Batch));
  RecordsetModel one(&rs), many(&rs);
  QTableView oneView, manyView;
  one.attach(&oneView);
  many.attach(&manyView);
  // Picked by the user before: a whole row, and a few cells of two rows.
  for (QTableView* v : {&oneView, &manyView}) {
    v->selectionModel()->select(v->model()->index(10, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    v->selectionModel()->select(QItemSelection(v->model()->index(21, 0), v->model()->index(22, 1)),
                                QItemSelectionModel::Select);
  }
  // Scattered rows and runs, in an order of their own, with a repeat, the
  // row selected before and a row of a cell pick among them.
  QList<db::Bookmark> picked;
  for (int p = 1190; p >= 0; p -= 3) picked << rs.bookmarkAt(p);
  for (int p = 500; p < 700; ++p) picked << rs.bookmarkAt(p);
  picked << rs.bookmarkAt(10) << rs.bookmarkAt(21) << rs.bookmarkAt(1190);
  for (db::Bookmark bm : picked) one.addToSelection(bm);
  many.addToSelection(picked);

  const QList<db::Bookmark> expected = one.selectedBookmarks();
  ASSERT_EQ(expected.first(), rs.bookmarkAt(10));
  EXPECT_EQ(many.selectedBookmarks(), expected);
  QItemSelectionModel* sm = manyView.selectionModel();
  int rowsDiffering = 0;
  for (int p = 0; p < rs.recordCount(); ++p)
    rowsDiffering += sm->isRowSelected(p, {}) != oneView.selectionModel()->isRowSelected(p, {});
  EXPECT_EQ(rowsDiffering, 0);
  // The cell pick in a row not selected whole stays; the grid holds a range
  // for each run of rows, not one a row.
  EXPECT_TRUE(sm->isSelected(many.index(22, 1)));
  EXPECT_FALSE(sm->isSelected(many.index(22, 2)));
  EXPECT_LT(sm->selection().size(), 450);

  // Rows the user selects after go to the end, whole ones only.
  sm->select(many.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  sm->select(QItemSelection(many.index(4, 0), many.index(4, 1)), QItemSelectionModel::Select);
  QList<db::Bookmark> after = expected;
  after << rs.bookmarkAt(1);
  EXPECT_EQ(many.selectedBookmarks(), after);
  sm->select(many.index(500, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
  after.removeOne(rs.bookmarkAt(500));
  EXPECT_EQ(many.selectedBookmarks(), after);
}

TEST(RecordsetModel, TensOfThousandsOfScatteredRowsAreSelectedInMoments) {
  Recordset rs;
  ASSERT_TRUE(rs.open(manyPeopleDb(50000), "人员", LockMode::Batch));
  RecordsetModel model(&rs);
  QTableView view;
  model.attach(&view);
  QList<db::Bookmark> every;
  for (int p = 0; p < rs.recordCount(); p += 2) every << rs.bookmarkAt(p);
  QElapsedTimer t;
  t.start();
  model.addToSelection(every);
  // The user adds a row among them, then the same rows come back after a sort.
  view.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  rs.setSort("姓名");
  // Each of these walking every range for every row took minutes.
  if (testenv::kTimeBoundsHold) EXPECT_LT(t.elapsed(), 10000);
  EXPECT_EQ(model.selectedCount(), 25001);
}

namespace {
// Rows a..e (rowids 1..5) in a grid shown in a table view; every signal of
// the recordset as a line, in the order sent.
struct ShownRows {
  QString path = makeDb({"create table t (行号 INTEGER PRIMARY KEY, 名称 TEXT)",
                         "insert into t (名称) values ('a'), ('b'), ('c'), ('d'), ('e')"});
  Recordset rs;
  RecordsetModel model{&rs};
  QTableView view;
  QStringList told;
  ShownRows(LockMode mode, const QString& sort) {
    EXPECT_TRUE(rs.open(path, "t", mode));
    EXPECT_TRUE(rs.setSort(sort));
    model.attach(&view);
    view.show();
    QCoreApplication::processEvents();
    QObject::connect(&rs, &Recordset::currentChanged, &view, [this](int p) { told << QString("current %1").arg(p); });
    QObject::connect(&rs, &Recordset::rowAboutToBeRemoved, &view, [this](int p) { told << QString("about to remove %1").arg(p); });
    QObject::connect(&rs, &Recordset::rowRemoved, &view, [this](int p) { told << QString("removed %1").arg(p); });
  }
  QString current() const { return rs.value("名称").toString(); }
  int viewRow() const { return view.currentIndex().isValid() ? view.currentIndex().row() : -1; }
};
}  // namespace

// The grid's selection model moves its current index off a row being taken
// out; the recordset stays where the removal leaves it (on the row just
// gone, as on a row deleted), and its signals come in the order of the
// changes: the row goes, then the position. The grid then shows no current
// row, and the next move lands on the row that followed.
TEST(RecordsetModel, ARowTakenOutUnderTheGridLeavesTheRecordsetOnIt) {
  struct Case {
    const char* sort;
    int at;              // the place of the old row 5 in the view
    const char* follows; // the row that followed it
  };
  for (const Case& c : {Case{"行号", 4, "new"}, Case{"名称 DESC", 0, "d"}}) {
    SCOPED_TRACE(c.sort);
    ShownRows g(LockMode::Batch, c.sort);
    db::Database other;
    ASSERT_TRUE(other.open(g.path));
    ASSERT_TRUE(other.exec("delete from t where 行号 = 5"));
    ASSERT_TRUE(g.rs.addNew({"名称"}, {"new"}));
    ASSERT_TRUE(g.rs.setBookmark(5));
    ASSERT_EQ(g.viewRow(), c.at);
    g.told.clear();
    ASSERT_TRUE(g.rs.updateBatch()) << g.rs.lastError().toStdString();
    EXPECT_EQ(g.told.join(", ").toStdString(), QString("about to remove %1, removed %1, current -1").arg(c.at).toStdString());
    EXPECT_EQ(g.rs.absolutePosition(), -1);
    EXPECT_EQ(g.viewRow(), -1);
    ASSERT_TRUE(g.rs.moveNext());
    EXPECT_EQ(g.current().toStdString(), c.follows);
    EXPECT_EQ(g.viewRow(), g.rs.absolutePosition());
  }
}

// deleteCurrent() in a shown grid: the row goes before the position changes,
// in either mode, and the recordset stands on the row deleted.
TEST(RecordsetModel, DeletingTheCurrentRowOfAShownGridTellsTheRowFirst) {
  for (LockMode mode : {LockMode::Batch, LockMode::Immediate}) {
    SCOPED_TRACE(mode == LockMode::Batch ? "Batch" : "Immediate");
    ShownRows g(mode, "行号");
    g.view.setCurrentIndex(g.model.index(2, 1));
    ASSERT_EQ(g.current().toStdString(), "c");
    g.told.clear();
    ASSERT_TRUE(g.rs.deleteCurrent());
    EXPECT_EQ(g.told.join(", ").toStdString(), "about to remove 2, removed 2, current -1");
    EXPECT_EQ(g.viewRow(), -1);
    ASSERT_TRUE(g.rs.movePrevious());
    EXPECT_EQ(g.current().toStdString(), "b");
    EXPECT_EQ(g.viewRow(), 1);
  }
}

// In Immediate mode a click that leaves a new row writes it; where that
// write takes out the row clicked (its rowid given again), the recordset
// stays on the new row and so does the grid; a row clicked past the one
// taken out is the row the recordset goes to. The same with the view
// attached twice: the click is followed once.
TEST(RecordsetModel, AClickWhoseWriteTakesARowOutLandsWhereTheRecordsetDoes) {
  for (const bool onTheRowTakenOut : {true, false})
  for (const bool attachedTwice : {false, true}) {
    SCOPED_TRACE(onTheRowTakenOut ? "the row taken out" : "a row after it");
    SCOPED_TRACE(attachedTwice ? "attached twice" : "attached once");
    ShownRows g(LockMode::Immediate, "名称 DESC");  // e, d, c, b, a
    if (attachedTwice) g.model.attach(&g.view);
    db::Database other;
    ASSERT_TRUE(other.open(g.path));
    ASSERT_TRUE(other.exec("delete from t where 行号 = 5"));
    ASSERT_TRUE(g.rs.addNew({"名称"}, {"new"}));
    ASSERT_EQ(g.viewRow(), 5);
    g.view.setCurrentIndex(g.model.index(onTheRowTakenOut ? 0 : 2, 1));
    EXPECT_EQ(g.model.rowCount(), 5);
    EXPECT_EQ(g.current().toStdString(), onTheRowTakenOut ? "new" : "c");
    EXPECT_EQ(g.viewRow(), g.rs.absolutePosition());
  }
}

// A view left for another, or given another model, is no longer followed:
// a move of its current row or its selection leaves the recordset where it
// stands, its keys are its own, and the recordset's moves leave it alone.
// The view attached in its place shows the rows selected before.
TEST(RecordsetModel, AViewLeftNeitherMovesNorFollowsTheRecordset) {
  for (const bool toAnotherView : {true, false}) {
    SCOPED_TRACE(toAnotherView ? "attached to another view" : "the view given another model");
    ShownRows g(LockMode::Batch, "行号");
    g.model.addToSelection(g.rs.bookmarkAt(4));
    QItemSelectionModel* left = g.view.selectionModel();
    QTableView other;
    RecordsetModel elsewhere(&g.rs);
    if (toAnotherView) g.model.attach(&other);
    else g.view.setModel(&elsewhere);
    EXPECT_EQ(g.model.view(), toAnotherView ? &other : nullptr);
    if (toAnotherView) EXPECT_TRUE(other.selectionModel()->isRowSelected(4, {}));
    ASSERT_EQ(g.rs.absolutePosition(), 0);
    left->setCurrentIndex(g.model.index(3, 1), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(g.rs.absolutePosition(), 0);
    left->select(g.model.index(2, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(g.model.selectedPositions(), QList<int>{4});
    if (toAnotherView) {
      QTest::keyClick(&g.view, Qt::Key_Space, Qt::ShiftModifier);
      EXPECT_EQ(g.model.selectedPositions(), QList<int>{4});
      ASSERT_TRUE(g.rs.moveLast());
      EXPECT_EQ(left->currentIndex().row(), 3);
      // The view attached now is followed, once.
      other.setCurrentIndex(g.model.index(1, 1));
      EXPECT_EQ(g.rs.absolutePosition(), 1);
      ASSERT_TRUE(g.rs.moveLast());
      EXPECT_EQ(other.currentIndex().row(), 4);
    }
  }
}

namespace {
// Watches a model as Qt's views take it: its counts change only between
// the begin and the end of a change told, and Qt's own tester finds
// nothing.
struct CountWatch {
  QAbstractItemModel& model;
  int rows = model.rowCount(), columns = model.columnCount();
  int resets = 0;
  QStringList faults;
  QObject context;
  QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Warning};
  explicit CountWatch(QAbstractItemModel& m) : model(m) {
    const auto unchanged = [this](const char* when) {
      if (model.rowCount() != rows || model.columnCount() != columns)
        faults << QString("%1: %2 × %3, last told %4 × %5")
                      .arg(when).arg(model.rowCount()).arg(model.columnCount()).arg(rows).arg(columns);
    };
    QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, &context, [unchanged] { unchanged("before a reset"); });
    QObject::connect(&model, &QAbstractItemModel::modelReset, &context, [this] {
      ++resets;
      rows = model.rowCount();
      columns = model.columnCount();
    });
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, &context, [unchanged] { unchanged("before rows come"); });
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, &context, [unchanged] { unchanged("before rows go"); });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &context, [this] { rows = model.rowCount(); });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &context, [this] { rows = model.rowCount(); });
  }
  // Counts not changed since last told.
  QString told() const {
    QStringList all = faults;
    if (model.rowCount() != rows || model.columnCount() != columns)
      all << QString("now %1 × %2, last told %3 × %4").arg(model.rowCount()).arg(model.columnCount()).arg(rows).arg(columns);
    return all.join("; ");
  }
};

}  // namespace

// A recordset closed, opened on another table, or destroyed while its grid
// model stays: the model's rows and columns change inside a reset, and a
// model whose recordset is gone shows and edits nothing.
TEST(RecordsetModel, ARecordsetClosedOrGoneResetsItsGrid) {
  enum Ending { Closed, OpenedOnAnother, Destroyed, ClosedThenDestroyed };
  for (const Ending ending : {Closed, OpenedOnAnother, Destroyed, ClosedThenDestroyed}) {
    SCOPED_TRACE(int(ending));
    const QString path = makeDb({"create table t (行号 INTEGER PRIMARY KEY, 名称 TEXT)",
                                 "insert into t (名称) values ('a'), ('b'), ('c')",
                                 "create table u (甲 TEXT, 乙 TEXT, 丙 TEXT, 丁 TEXT)", "insert into u values ('x', 'y', 'z', 'w')"});
    auto rs = std::make_unique<Recordset>();
    ASSERT_TRUE(rs->open(path, "t", LockMode::Immediate));
    ASSERT_TRUE(rs->setAbsolutePosition(1));
    ASSERT_TRUE(rs->setValue("名称", "pending"));
    RecordsetModel model(rs.get());
    QTableView view;
    model.attach(&view);
    view.show();
    QStringList reports;
    {
      const dbcheck::ModelTesterReports taking;
      CountWatch watch(model);
      if (ending == Closed || ending == ClosedThenDestroyed) rs->close();
      if (ending == OpenedOnAnother) ASSERT_TRUE(rs->open(path, "u", LockMode::Immediate));
      if (ending == Destroyed || ending == ClosedThenDestroyed) rs.reset();
      QCoreApplication::processEvents();
      EXPECT_EQ(watch.told().toStdString(), "");
      EXPECT_GE(watch.resets, 1);
      const bool shows = ending == OpenedOnAnother;
      EXPECT_EQ(model.rowCount(), shows ? 1 : 0);
      EXPECT_EQ(model.columnCount(), shows ? 4 : 0);
      EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString().toStdString(), shows ? "甲" : "");
      if (!shows) EXPECT_FALSE(model.setData(model.index(0, 0), "q"));
      EXPECT_EQ(view.currentIndex().row(), shows ? 0 : -1);
      reports = taking.taken();
    }
    EXPECT_EQ(reports.join("; ").toStdString(), "");
    // The pending row was written on the way, whichever way it went.
    EXPECT_EQ(dump(path, "select 名称 from t where 行号 = 2"), QStringList{"pending"});
  }
}
