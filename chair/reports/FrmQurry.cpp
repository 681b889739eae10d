/*
 * Lets the user collect conditions on the fields of the entries table, choose the columns to show,
 * run the query, sort the result and export it. Conditions gather in a list that mirrors a list
 * box row by row. Running a query takes a snapshot of the columns and conditions, and each sort
 * runs that snapshot again, so later edits to the lists do not reach it. The count label doubles
 * as state: once it reads 0, sorting and exporting are refused. Closing only hides the window,
 * which keeps its conditions and result.
 */
#include "chair/reports/FrmQurry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "chair/entries/entry_exports.h"
#include "chair/reports/report_window.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "common/proportional_layout.h"
#include "platform/db/recordset_model.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"

namespace chair {

using namespace reports;

namespace {

// The texts of one field over every row of a catalogue table, read apart from
// the catalogue windows so their current rows stay where they are; blank
// values left out. A table that cannot be read is told, its list left empty.
QStringList catalogueTexts(const QString& connString, const QString& table, const QString& field) {
  QStringList out;
  db::Recordset rs;
  if (!rs.open(connString, table, db::LockMode::ReadOnly)) {
    ui::prompter().message(rs.lastError(), ui::MessageKind::Warning);
    return out;
  }
  const int col = rs.fieldIndex(field);
  // A table that opens but lacks the field gives an empty list without a message.
  if (col < 0) return out;
  for (int p = 0; p < rs.recordCount(); ++p) {
    const QString v = rs.valueAt(p, col).toString();
    // Trimming serves only the blank test; the value is listed as stored.
    if (!basic::Trim(v).isEmpty()) out << v;
  }
  return out;
}

QListWidget* list(QWidget* parent, const char* name, const TwRect& r, QAbstractItemView::SelectionMode mode) {
  auto* w = control<QListWidget>(parent, name, r);
  w->setSelectionMode(mode);
  return w;
}

}  // namespace

FrmQurry::FrmQurry() {
  setWindowTitle(QStringLiteral("查询"));
  // No close box: 关 闭 only hides the window.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(tw(11520), tw(8280));

  Frame5 = frame(this, "Frame5", QStringLiteral("基本要素统计"), {120, 60, 11280, 615});
  Label5 = label(Frame5, "Label5", QString(), {120, 270, 1300, 255});
  CmbXiang = control<QComboBox>(Frame5, "CmbXiang", {1420, 230, 1900, 300});
  Label4 = label(Frame5, "Label4", QString(), {3600, 270, 1300, 255});
  CmbZu = control<QComboBox>(Frame5, "CmbZu", {4900, 230, 1900, 300});
  Label3 = label(Frame5, "Label3", QString(), {7200, 270, 1300, 255});
  CmbUnit = control<QComboBox>(Frame5, "CmbUnit", {8500, 230, 2600, 300});

  Frame1 = frame(this, "Frame1", QStringLiteral("查询元素"), {120, 780, 2280, 2955});
  List1 = list(Frame1, "List1", {120, 240, 2040, 2595}, QAbstractItemView::SingleSelection);

  frame3 = frame(this, "frame3", QStringLiteral("查询条件"), {2520, 780, 3360, 2955});
  Option1 = control<QRadioButton>(frame3, "Option1", {120, 360, 900, 300}, QStringLiteral("等于"));
  Text1 = control<QLineEdit>(frame3, "Text1", {1080, 360, 2160, 300});
  Option2 = control<QRadioButton>(frame3, "Option2", {120, 900, 900, 300}, QStringLiteral("包含"));
  Text2 = control<QLineEdit>(frame3, "Text2", {1080, 900, 2160, 300});
  Option3 = control<QRadioButton>(frame3, "Option3", {120, 1440, 900, 300}, QStringLiteral("介于"));
  Text3 = control<QLineEdit>(frame3, "Text3", {1080, 1440, 1020, 300});
  Text4 = control<QLineEdit>(frame3, "Text4", {2220, 1440, 1020, 300});
  Command2 = button(frame3, "Command2", QStringLiteral("加入组合"), {240, 2280, 1320, 420});
  Command1 = button(frame3, "Command1", QStringLiteral("取消"), {1800, 2280, 1320, 420});

  Frame2 = frame(this, "Frame2", QStringLiteral("组合"), {6000, 780, 3360, 2955});
  List2 = list(Frame2, "List2", {120, 240, 3120, 1995}, QAbstractItemView::SingleSelection);
  Command3 = button(Frame2, "Command3", QStringLiteral("删 除"), {120, 2355, 960, 420});
  Command4 = button(Frame2, "Command4", QStringLiteral("清 空"), {1200, 2355, 960, 420});
  Command5 = button(Frame2, "Command5", QStringLiteral("查 询"), {2280, 2355, 960, 420});

  Frame4 = frame(this, "Frame4", QStringLiteral("显示元素"), {9480, 780, 1920, 2955});
  List3 = list(Frame4, "List3", {120, 240, 1680, 2235}, QAbstractItemView::ExtendedSelection);
  Check1 = control<QCheckBox>(Frame4, "Check1", {120, 2535, 1200, 300}, QStringLiteral("全显"));

  Label1 = label(this, "Label1", QStringLiteral("结果显示行："), {120, 3840, 1200, 255});
  Label2 = label(this, "Label2", QString(), {1320, 3840, 1200, 255});
  DataGrid1 = control<QTableView>(this, "DataGrid1", {120, 4140, 11280, 3480});
  // The result is for reading only: typing changes nothing.
  DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The model is bound to the recordset here but not yet to the grid; runQuery attaches it when
  // the first query runs.
  Adodc1Model = new db::RecordsetModel(&Adodc1, this);
  Adodc1Model->setReadOnly(true);

  Label6 = label(this, "Label6", QStringLiteral("按照"), {120, 7800, 480, 255});
  Combo1 = control<QComboBox>(this, "Combo1", {600, 7740, 1800, 300});
  // Being editable, the box can hold text that is no field name, which sortBy has to rule out.
  Combo1->setEditable(true);
  Label7 = label(this, "Label7", QStringLiteral("排"), {2460, 7800, 300, 255});
  CmdUp = button(this, "CmdUp", QStringLiteral("升 序"), {2820, 7740, 960, 375});
  CmdDown = button(this, "CmdDown", QStringLiteral("降 序"), {3840, 7740, 960, 375});
  CmdPart = button(this, "CmdPart", QStringLiteral("导出"), {5040, 7740, 720, 375});
  Label8 = label(this, "Label8", QStringLiteral("前        条"), {5820, 7800, 1200, 255});
  Text5 = control<QLineEdit>(this, "Text5", {6060, 7740, 720, 300});
  Text5->setText(QStringLiteral("10"));
  CmdShowAll = button(this, "CmdShowAll", QStringLiteral("导出全部结果"), {7080, 7740, 1500, 375});
  Command7 = button(this, "Command7", QStringLiteral("清 空"), {8880, 7740, 1140, 375});
  Command6 = button(this, "Command6", QStringLiteral("关 闭"), {10200, 7740, 1140, 375});

  // These use clicked, which fires on user action only, so checking a button from code would not
  // run the handlers.
  connect(Option1, &QRadioButton::clicked, this, &FrmQurry::Option1_Click);
  connect(Option2, &QRadioButton::clicked, this, &FrmQurry::Option2_Click);
  connect(Option3, &QRadioButton::clicked, this, &FrmQurry::Option3_Click);
  connect(Command2, &QPushButton::clicked, this, &FrmQurry::Command2_Click);
  connect(Command1, &QPushButton::clicked, this, &FrmQurry::Command1_Click);
  connect(Command3, &QPushButton::clicked, this, &FrmQurry::Command3_Click);
  connect(Command4, &QPushButton::clicked, this, &FrmQurry::Command4_Click);
  connect(Command5, &QPushButton::clicked, this, &FrmQurry::Command5_Click);
  connect(Check1, &QCheckBox::clicked, this, &FrmQurry::Check1_Click);
  connect(CmdUp, &QPushButton::clicked, this, &FrmQurry::CmdUp_Click);
  connect(CmdDown, &QPushButton::clicked, this, &FrmQurry::CmdDown_Click);
  connect(CmdPart, &QPushButton::clicked, this, &FrmQurry::CmdPart_Click);
  connect(CmdShowAll, &QPushButton::clicked, this, &FrmQurry::CmdShowAll_Click);
  connect(Command7, &QPushButton::clicked, this, &FrmQurry::Command7_Click);
  connect(Command6, &QPushButton::clicked, this, &FrmQurry::Command6_Click);

  // Runs once all controls have their design places and before Form_Resize first applies a layout.
  common::layoutSave(this);
}

FrmQurry::~FrmQurry() = default;

// Fills the catalogue boxes and field lists and starts with no conditions. The field names come
// from the entries table itself, and runQuery later hands them to queryStatement.
void FrmQurry::Form_Load() {
  centreOnScreen(this);
  const VozerModule& m = vz();
  CmbUnit->clear();
  CmbUnit->addItems(catalogueTexts(m.connString, QStringLiteral("单位"), QStringLiteral("单位名称")));
  CmbZu->clear();
  CmbZu->addItems(catalogueTexts(m.connString, QStringLiteral("分组"), QStringLiteral("组码")));
  CmbXiang->clear();
  CmbXiang->addItems(catalogueTexts(m.connString, QStringLiteral("项目"), QStringLiteral("项目码")));
  Label5->setText(basic::Str(m.eventCount) + QStringLiteral("个项目："));
  Label4->setText(basic::Str(m.groupCount) + QStringLiteral("个分组："));
  Label3->setText(basic::Str(m.unitCount) + QStringLiteral("个单位："));

  db::Recordset entries;
  if (entries.open(m.connString, QStringLiteral("运动员"), db::LockMode::ReadOnly))
    fields_ = entries.fieldNames();
  else
    ui::prompter().message(QStringLiteral("运动员表读取失败：") + entries.lastError(), ui::MessageKind::Warning);
  List1->clear();
  List3->clear();
  // The list box and conditions_ share their row numbers, so they are emptied together.
  List2->clear();
  conditions_.clear();
  List1->addItems(fields_);
  List3->addItems(fields_);
  Combo1->addItems(fields_);
  // Adding items to an empty box selects the first one; -1 makes the user pick a sort field.
  Combo1->setCurrentIndex(-1);
  // An empty query text makes sortBy refuse until a new query has run.
  curQuery.clear();
  List3->selectAll();
  Form_Resize();
}

void FrmQurry::Form_Resize() {
  common::LayoutSettings settings;
  // The drop-down lists keep their size.
  settings.applySkip = {"mnu", "MSComm", "MNU", "Cmb", "Comb"};
  // The drop-down boxes are exempt from the scaling, so they are lined up here with their labels:
  // three start at the label's right edge, and the sort box takes its label's height on the
  // window.
  settings.after = [this](QWidget*) {
    Combo1->move(Combo1->x(), Label6->y());
    CmbXiang->move(Label5->x() + Label5->width(), CmbXiang->y());
    CmbZu->move(Label4->x() + Label4->width(), CmbZu->y());
    CmbUnit->move(Label3->x() + Label3->width(), CmbUnit->y());
  };
  common::layoutApply(this, settings);
}

void FrmQurry::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

// Refusing the close and hiding instead keeps the window object alive, with everything entered in
// it.
void FrmQurry::closeEvent(QCloseEvent* event) {
  event->ignore();
  hide();
}

QList<QPushButton*> FrmQurry::buttons() const {
  return {Command2, Command1, Command3, Command4, Command5, CmdUp, CmdDown, CmdPart, CmdShowAll, Command7, Command6};
}

QString FrmQurry::selectedElement() const {
  // Reads the selection, not the current item: after clearSelection() an item can still be
  // current, but no element counts as chosen.
  const QList<QListWidgetItem*> items = List1->selectedItems();
  return items.isEmpty() ? QString() : items.first()->text();
}

bool FrmQurry::optionNeedsElement() {
  if (!selectedElement().isEmpty()) return true;
  ui::prompter().message(QStringLiteral("请先选择一项查询元素！"));
  return false;
}

void FrmQurry::Option1_Click() {
  if (!optionNeedsElement()) return;
  Text1->setEnabled(true);
  for (QLineEdit* t : {Text2, Text3, Text4}) t->setEnabled(false);
}

void FrmQurry::Option2_Click() {
  if (!optionNeedsElement()) return;
  Text2->setEnabled(true);
  for (QLineEdit* t : {Text1, Text3, Text4}) t->setEnabled(false);
}

void FrmQurry::Option3_Click() {
  if (!optionNeedsElement()) return;
  Text1->setEnabled(false);
  Text2->setEnabled(false);
  // A range makes sense only for fields holding quantities; for others both bound boxes are locked
  // after the message.
  const bool quantity = isQuantityField(selectedElement());
  if (!quantity) ui::prompter().message(QStringLiteral("你所选择的查询元素不是数量值，不能使用介于查询！"));
  Text3->setEnabled(quantity);
  Text4->setEnabled(quantity);
}

// Turns the chosen element and the checked option into one condition. Rejected input returns
// before its boxes are cleared, so the user can correct what was typed.
void FrmQurry::Command2_Click() {
  auto& p = ui::prompter();
  const QString element = selectedElement();
  if (element.isEmpty()) {
    p.message(QStringLiteral("没有指定查询元素！"));
    return;
  }
  QueryCondition c{element};
  if (Option1->isChecked()) {
    // A single space is announced as a search for empty content, and the condition is still added.
    // The text for an equals test is stored untrimmed, unlike the other two kinds.
    if (Text1->text() == u" ") p.message(QStringLiteral("这是查询选项内容为空的结果！"));
    c.kind = ConditionKind::Equals;
    c.value = Text1->text();
    Text1->clear();
  } else if (Option2->isChecked()) {
    c.kind = ConditionKind::Contains;
    c.value = basic::Trim(Text2->text());
    if (c.value.isEmpty()) {
      p.message(QStringLiteral("包含的内容不能为空！"));
      return;
    }
    Text2->clear();
  } else if (Option3->isChecked()) {
    c.kind = ConditionKind::Between;
    c.value = basic::Trim(Text3->text());
    c.upper = basic::Trim(Text4->text());
    if (c.value.isEmpty() || c.upper.isEmpty()) {
      p.message(QStringLiteral("界于的两项内容不能为空！"));
      return;
    }
    // Bounds go to the database as numbers, never as statement text.
    if (!isNumberText(c.value) || !isNumberText(c.upper)) {
      p.message(QStringLiteral("界于的两项内容必须是数字！"));
      return;
    }
    Text3->clear();
    Text4->clear();
  } else {
    // With no option checked there is nothing to add.
    return;
  }
  // Both lists grow together, keeping row n of List2 the text of conditions_[n]; Command3_Click
  // deletes by that number.
  conditions_ << c;
  List2->addItem(conditionText(c));
  // The next condition needs its element picked afresh.
  List1->clearSelection();
}

// Resets only the input being prepared; conditions already added stay.
void FrmQurry::Command1_Click() {
  List1->clearSelection();
  for (QLineEdit* t : {Text1, Text2, Text3, Text4}) t->clear();
}

void FrmQurry::Command3_Click() {
  const QList<QListWidgetItem*> items = List2->selectedItems();
  if (items.isEmpty()) {
    ui::prompter().message(QStringLiteral("没有指定要删除的组合项！"));
    return;
  }
  const int row = List2->row(items.first());
  // takeItem hands the item over to the caller, hence the delete. The row was read beforehand, as
  // it is still needed for conditions_.
  delete List2->takeItem(row);
  conditions_.removeAt(row);
}

void FrmQurry::Command4_Click() {
  if (ui::prompter().question(QStringLiteral("真的要请空当前拟定查询组合吗？")) != ui::Answer::Yes) return;
  List2->clear();
  conditions_.clear();
}

// Works in one direction: changing the selection by hand leaves the check box as it is.
void FrmQurry::Check1_Click() {
  if (Check1->isChecked())
    List3->selectAll();
  else
    List3->clearSelection();
}

QStringList FrmQurry::selectedDisplayElements() const {
  QStringList out;
  // Going through the rows by number gives the columns in field order, whatever order they were
  // clicked in.
  for (int i = 0; i < List3->count(); ++i)
    if (List3->item(i)->isSelected()) out << List3->item(i)->text();
  return out;
}

// Reads the count back from the label, trimmed, so that a number written by Str and the plain 0
// compare alike. Before the first query the label is empty, which passes this test; callers
// therefore also check that a query text exists.
bool FrmQurry::resultShown() const { return basic::Trim(Label2->text()) != u"0"; }

void FrmQurry::Command5_Click() {
  auto& p = ui::prompter();
  if (conditions_.isEmpty()) {
    p.message(QStringLiteral("组合列表内至少要有一项查询条件！"));
    return;
  }
  const QStringList columns = selectedDisplayElements();
  if (columns.isEmpty()) {
    p.message(QStringLiteral("显示元素列表内至少要选一项！"));
    return;
  }
  // The snapshot that sorts work from. curQuery is only its text form; the statement sent to the
  // database is built in runQuery with bound values.
  queryColumns_ = columns;
  queryConditions_ = conditions_;
  curQuery = queryText(columns, conditions_);
  recordSource = curQuery;
  runQuery({}, false);
}

// Opens the snapshot's result, sorted when a field is given, and brings grid, label and
// shownColumns_ into line with it. Both a fresh query and a sort end up here.
void FrmQurry::runQuery(const QString& sortField, bool descending) {
  BusyScope busy(buttons());
  // No statement comes back when the chosen fields do not fit the table; the open is then skipped
  // and the message below names the fields as the reason.
  const std::optional<QueryStatement> st = queryStatement(queryColumns_, queryConditions_, fields_, sortField);
  bool ok = st && Adodc1.openQuery(vz().connString, st->sql, st->binds);
  if (ok && !sortField.isEmpty()) ok = Adodc1.setSort(db::Sort{{sortField, descending}});
  // Command7_Click takes the model off the grid, so it may have to be attached again.
  if (DataGrid1->model() != Adodc1Model) Adodc1Model->attach(DataGrid1);
  if (!ok) {
    // The error text is fetched before the recordset is closed.
    const QString reason = st ? Adodc1.lastError() : QStringLiteral("运动员表没有所选的字段");
    Adodc1.close();
    shownColumns_ = 0;
    // A count of 0 blocks sorting and exporting until a query succeeds.
    Label2->setText(basic::Str(0));
    busy.release();
    ui::prompter().message(QStringLiteral("查询失败：") + reason, ui::MessageKind::Warning);
    return;
  }
  // Counts the columns asked for, without one added for sorting. With 3 columns shown they are
  // numbers 0 to 2, and an added sort column is number 3, the one hidden below.
  shownColumns_ = int(queryColumns_.size());
  Adodc1Model->resetColumnWidths();
  // A sort field that is not shown is only there to sort by.
  if (st->sortColumnAdded) Adodc1Model->setColumnHidden(shownColumns_, true);
  // An empty result has no first row to move to.
  if (Adodc1.recordCount() > 0) Adodc1.moveFirst();
  Label2->setText(basic::Str(Adodc1.recordCount()));
}

void FrmQurry::sortBy(bool descending) {
  auto& p = ui::prompter();
  const int picked = Combo1->currentIndex();
  // Typing into the box can leave the index on the item picked before, so the text must still
  // match that item; otherwise the sort would use a field the user did not choose.
  if (picked < 0 || Combo1->itemText(picked) != Combo1->currentText()) {
    p.message(QStringLiteral("请选择照按什么排序！"));
    return;
  }
  if (curQuery.isEmpty() || !resultShown()) {
    p.message(QStringLiteral("没有查询结果，不能排序！"));
    return;
  }
  const QString field = basic::Trim(Combo1->currentText());
  // Each sort starts again from the last query: sorts never pile up.
  recordSource = curQuery + QStringLiteral(" ORDER BY ") + field + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
  // Runs the stored columns and conditions again with the sort field. The text put together above
  // only records the query and is not executed here.
  runQuery(field, descending);
}

void FrmQurry::CmdUp_Click() { sortBy(false); }
void FrmQurry::CmdDown_Click() { sortBy(true); }

// Empties the display only: the recordset and the query text remain, while the 0 in the label
// stops sorts and exports. The next query attaches the model again.
void FrmQurry::Command7_Click() {
  DataGrid1->setModel(nullptr);
  Label2->setText(QStringLiteral("0"));
}

void FrmQurry::Command6_Click() { hide(); }

// Exports up to limit rows, or every row when no limit is given. Headings cover the first
// shownColumns_ fields, which leaves out a hidden sort column.
void FrmQurry::exportResult(std::optional<int> limit) {
  QStringList headings;
  for (int c = 0; c < shownColumns_; ++c) headings << Adodc1.fieldName(c);
  int written = 0;
  const workbook::Workbook book =
      queryWorkbook(headings, Adodc1, shownColumns_, int(selectedDisplayElements().size()), limit, &written);
  // Positions count from 0, so after 10 written rows the current row is number 9, the last one
  // exported. With nothing written the position is left alone.
  if (written > 0) Adodc1.setAbsolutePosition(written - 1);
  entries::presentExport(book, kQuerySheet);
}

void FrmQurry::CmdPart_Click() {
  auto& p = ui::prompter();
  if (basic::Trim(recordSource).isEmpty() || !resultShown()) {
    p.message(QStringLiteral("没有查询结果！"));
    return;
  }
  const std::optional<int> limit = exportRowLimit(Text5->text());
  // An unusable number stops here; passed on, the missing limit would mean all rows.
  if (!limit) {
    p.message(QStringLiteral("条数框内未输入合法的值!"));
    return;
  }
  exportResult(limit);
}

void FrmQurry::CmdShowAll_Click() {
  if (basic::Trim(recordSource).isEmpty() || !resultShown()) {
    ui::prompter().message(QStringLiteral("没有查询结果！"));
    return;
  }
  exportResult(std::nullopt);
}

}  // namespace chair
