/*
 * Collects the results of one finished round in the table 赛次汇总, marks who goes on, and hands over
 * to the heat builder. Command2_Click filters the statistics by event, group and round and stores
 * the rows; the sort buttons reorder them; CmdGet_Click writes the marks by the selected rule;
 * CmdLoadto_Click counts the marks and opens FrmLQset, which reads the rows from this window
 * again. The steps share the recordset Adodc1 and sortText_, the order last applied. The table
 * must be empty before a round is compiled, and old marks must be cleared before new ones are set
 * by rule.
 */
#include "chair/qualification/FrmSaici.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>

#include "chair/data_control_bar.h"
#include "chair/forms.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/meet/FrmXiang.h"
#include "chair/meet/FrmZu.h"
#include "chair/qualification/FrmLQset.h"
#include "chair/qualification/round_summary.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "platform/db/database.h"
#include "platform/db/recordset_model.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"

namespace chair {

using namespace qualification;

namespace {

// Command3_Click spells the same table name out in its delete statement, so a change of name has
// to be made in both places.
const QString kSummaryTable = QStringLiteral("赛次汇总");

// Typed text is accepted but not added to the list, so a box may hold a value that none of its
// items has.
QComboBox* comboBox(QWidget* parent, const char* name, const TwRect& r, const QStringList& items = {}) {
  auto* box = control<QComboBox>(parent, name, r);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->addItems(items);
  return box;
}

// Qt selects the first item when an empty box is filled. This takes the selection and its text
// away again, so that a round is not compiled for an event or group nobody chose.
void clearBox(QComboBox* box) {
  box->setCurrentIndex(-1);
  box->clearEditText();
}

// The long option caption keeps its designed place: its font shrinks until
// the caption fits beside the indicator.
void fitCaption(QRadioButton* option) {
  // The room for the caption is the button's width less the indicator, the spacing beside it and 4
  // pixels.
  QFont font = option->font();
  const int room = option->width() - option->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) -
                   option->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing) - 4;
  // The size falls by half a point at a time, for example 9, 8.5, 8, until the caption fits or 6
  // points are reached. At that limit the caption may still be too wide. A font sized in pixels
  // reports -1 and is left as it is.
  while (font.pointSizeF() > 6 && QFontMetrics(font).horizontalAdvance(option->text()) > room)
    font.setPointSizeF(font.pointSizeF() - 0.5);
  option->setFont(font);
}

// A vertical line of the marking frame, from top 300 to 1980.
void frameLine(QWidget* frame, int left) {
  // The line is 30 wide and starts 15 before `left`, which centres it there: 2220 gives 2205 to
  // 2235. The height of 1680 from 300 ends at 1980.
  auto* line = new QFrame(frame);
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  placeTw(line, left - 15, 300, 30, 1680);
}

}  // namespace

FrmSaici::FrmSaici() {
  setWindowTitle(QStringLiteral("后续赛次录取"));
  // There is no close button among the flags, and closeEvent turns other close requests down; the
  // window is left through Command1.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(tw(11850), tw(9165));
  // Without tracking, Qt reports mouse moves only while a button is held, and Form_MouseMove would
  // not run on a mere pass of the pointer.
  setMouseTracking(true);

  Label1 = label(this, "Label1",
                 QStringLiteral("第一步：选择已完成赛次（三栏内容）并指定成绩格式后点‘编汇’按钮："),
                 {120, 120, 3495, 795}, kNotice);
  Label2 = label(this, "Label2", QStringLiteral("项目"), {3780, 150, 615, 255});
  CmbXiang = comboBox(this, "CmbXiang", {4440, 120, 2175, 300});
  Label3 = label(this, "Label3", QStringLiteral("分组"), {3780, 510, 615, 255});
  CmbZu = comboBox(this, "CmbZu", {4440, 480, 2175, 300});
  Label5 = label(this, "Label5", QStringLiteral("属性"), {3780, 870, 615, 255});
  Combo1 = comboBox(this, "Combo1", {4440, 840, 2175, 300},
                    {QStringLiteral("初赛"), QStringLiteral("预赛"), QStringLiteral("复赛"), QStringLiteral("决赛")});
  Label10 = label(this, "Label10", QStringLiteral("成绩格式："), {6840, 510, 1095, 255});
  Combo2 = comboBox(this, "Combo2", {7920, 480, 1455, 300}, resultMasks());
  Command2 = button(this, "Command2", QStringLiteral("编 汇"), {9960, 240, 1575, 615});

  DataGrid1 = control<QTableView>(this, "DataGrid1", {120, 1260, 11175, 3975});
  Adodc1Bar = control<DataControlBar>(this, "Adodc1", {11310, 1260, 420, 3975}, &Adodc1, QString());
  Adodc1Bar->setVertical();

  Label4 = label(this, "Label4", QStringLiteral("第二步：按需要排序："), {120, 5430, 1935, 255}, kRed);
  CmdSortUp = button(this, "CmdSortUp", QStringLiteral("按成绩排升序"), {2160, 5340, 1575, 420});
  CmdSortDown = button(this, "CmdSortDown", QStringLiteral("按成绩排降序"), {3840, 5340, 1575, 420});
  Cmdsort = button(this, "Cmdsort", QStringLiteral("按小组名次排序"), {5520, 5340, 1575, 420});
  CmdSortUnit = button(this, "CmdSortUnit", QStringLiteral("按单位排序"), {7200, 5340, 1575, 420});
  Command3 = button(this, "Command3", QStringLiteral("清 空"), {9960, 5340, 1575, 420});

  Frame1 = frame(this, "Frame1", QStringLiteral("后续赛次的录取原则："), {120, 5880, 9615, 2100});
  // Three lines part the frame into four columns, one for each way of choosing qualifiers.
  for (int left : {2220, 4260, 6840}) frameLine(Frame1, left);
  OptCJ = control<QRadioButton>(Frame1, "OptCJ", {780, 420, 1095, 495}, QStringLiteral("按成绩"));
  label(Frame1, "Label6", QStringLiteral("录取前"), {360, 1140, 645, 255});
  TexCJ = control<QLineEdit>(Frame1, "TexCJ", {1020, 1080, 675, 270});
  label(Frame1, "Label7", QStringLiteral("名"), {1740, 1140, 255, 255});
  OptMC = control<QRadioButton>(Frame1, "OptMC", {2760, 540, 1335, 255}, QStringLiteral("按小组名次"));
  label(Frame1, "Label11", QStringLiteral("录取各小组前"), {2280, 1200, 1155, 255});
  TexMC = control<QLineEdit>(Frame1, "TexMC", {3450, 1140, 615, 255});
  label(Frame1, "Label12", QStringLiteral("名"), {4050, 1200, 195, 255});
  OptMCandCJ = control<QRadioButton>(Frame1, "OptMCandCJ", {4380, 390, 2415, 405},
                                     QStringLiteral("按小组名次录取再加成绩替补"));
  fitCaption(OptMCandCJ);
  label(Frame1, "Label13", QStringLiteral("录取各小组前"), {4380, 1200, 1185, 255});
  TexMCBu = control<QLineEdit>(Frame1, "TexMCBu", {5580, 1140, 675, 270});
  label(Frame1, "Label14", QStringLiteral("名"), {6300, 1200, 375, 255});
  label(Frame1, "Label15", QStringLiteral("再按成绩递补"), {4380, 1620, 1185, 255});
  TexBu = control<QLineEdit>(Frame1, "TexBu", {5580, 1560, 675, 255});
  label(Frame1, "Label16", QStringLiteral("名"), {6300, 1620, 375, 255});
  OptHand = control<QRadioButton>(Frame1, "OptHand", {7260, 480, 1575, 375}, QStringLiteral("人工录取"));
  Label8 = label(Frame1, "Label8", QStringLiteral("人工录取方法：直接在上面的汇编表中的录取栏内键入“Y”。"),
                 {7200, 1080, 2175, 855}, kNotice | kTopLeft);

  Label9 = label(this, "Label9", QStringLiteral("第三步：录取操作："), {120, 8205, 1935, 255}, kRed);
  CmdGet = button(this, "CmdGet", QStringLiteral("录 取"), {2160, 8100, 1575, 420});
  CmdDelGet = button(this, "CmdDelGet", QStringLiteral("清除录取"), {3840, 8100, 1575, 420});
  CmdLoadto = button(this, "CmdLoadto", QStringLiteral("录取到后续赛次"), {5520, 8100, 2055, 420});
  Command1 = button(this, "Command1", QStringLiteral("关 闭"), {9960, 8100, 1575, 420});

  connect(Command2, &QPushButton::clicked, this, &FrmSaici::Command2_Click);
  connect(CmdSortUp, &QPushButton::clicked, this, &FrmSaici::CmdSortUp_Click);
  connect(CmdSortDown, &QPushButton::clicked, this, &FrmSaici::CmdSortDown_Click);
  connect(Cmdsort, &QPushButton::clicked, this, &FrmSaici::Cmdsort_Click);
  connect(CmdSortUnit, &QPushButton::clicked, this, &FrmSaici::CmdSortUnit_Click);
  connect(Command3, &QPushButton::clicked, this, &FrmSaici::Command3_Click);
  connect(Command1, &QPushButton::clicked, this, &FrmSaici::Command1_Click);
  connect(CmdGet, &QPushButton::clicked, this, &FrmSaici::CmdGet_Click);
  connect(CmdDelGet, &QPushButton::clicked, this, &FrmSaici::CmdDelGet_Click);
  connect(CmdLoadto, &QPushButton::clicked, this, &FrmSaici::CmdLoadto_Click);
  // One connection is enough: the four options exclude each other, so choosing another one
  // unchecks OptHand and raises this signal as well.
  connect(OptHand, &QRadioButton::toggled, this, &FrmSaici::allowMarkEdits);
  reportWriteErrors(Adodc1, this);
}

FrmSaici::~FrmSaici() = default;

// A reopened recordset starts without the order that sortBy had set, so the remembered sort text
// is dropped with it.
void FrmSaici::openSummary() {
  if (!Adodc1.open(vz().connString, kSummaryTable)) ui::prompter().message(Adodc1.lastError());
  sortText_.clear();
}

void FrmSaici::Form_Load() {
  openSummary();
  // The model is made after the first opening and exists from here on. Methods that may run
  // earlier test the pointer first.
  Adodc1Model = new db::RecordsetModel(&Adodc1, this);
  Adodc1Model->attach(DataGrid1);
  centreOnScreen(this);
  // The round box starts at its first item, 初赛, while event, group and result format are left
  // blank below.
  Combo1->setCurrentIndex(0);

  CmbZu->clear();
  // The group codes come from the recordset of the group window, which is loaded for this if need
  // be; the event codes are fetched from theirs in the same way. A blank group code is passed
  // over, and the others are listed untrimmed.
  db::Recordset& groups = loadForm<FrmZu>().Adodc1;
  for (int p = 0; p < groups.recordCount(); ++p) {
    const QVariant code = groups.valueAt(p, groups.fieldIndex(QStringLiteral("组码")));
    if (!basic::Trim(code.toString()).isEmpty()) CmbZu->addItem(code.toString());
  }
  clearBox(CmbZu);
  CmbXiang->clear();
  db::Recordset& events = loadForm<FrmXiang>().Adodc1;
  for (int p = 0; p < events.recordCount(); ++p) {
    const QVariant code = events.valueAt(p, events.fieldIndex(QStringLiteral("项目码")));
    if (!code.toString().isEmpty()) CmbXiang->addItem(code.toString());
  }
  clearBox(CmbXiang);
  clearBox(Combo2);

  OptCJ->setChecked(true);
  // Checking OptCJ does not change OptHand, which was unchecked already, so no signal arrives and
  // the edit rule has to be set by a direct call.
  allowMarkEdits();
  Adodc1Model->setColumnHidden(0, true);
}

void FrmSaici::Form_Unload() {
  // The heat builder reads its qualifiers from this window.
  unloadForm<FrmLQset>();
}

void FrmSaici::Command1_Click() { unloadForm<FrmSaici>(); }

// A close request from the system, such as Alt+F4, is turned down. Command1_Click unloads the form
// instead.
void FrmSaici::closeEvent(QCloseEvent* event) { event->ignore(); }

void FrmSaici::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  // No child at the pointer means that it is over the form's own background; moves that reach the
  // form from above a control are left out.
  if (!childAt(event->position().toPoint())) Form_MouseMove();
}

void FrmSaici::Form_MouseMove() {
  // Hides the first column again after applySummaryProportions has shown it.
  if (Adodc1Model) Adodc1Model->setColumnHidden(0, true);
}

void FrmSaici::allowMarkEdits() {
  // A toggle before Form_Load has made the model has no effect; Form_Load calls this method once
  // the model is there.
  if (!Adodc1Model) return;
  // The 录取 column takes typed marks only while marking by hand.
  Adodc1Model->setEditableColumns(OptHand->isChecked() ? QList<int>{} : QList<int>{0, 1, 2, 3, 4, 5});
}

Rule FrmSaici::selectedRule() const {
  if (OptMC->isChecked()) return Rule::ByPlace;
  if (OptMCandCJ->isChecked()) return Rule::ByPlaceToppedUp;
  if (OptHand->isChecked()) return Rule::ByHand;
  // OptCJ is not asked for: by result is also the answer when no option is checked.
  return Rule::ByResult;
}

void FrmSaici::rebind() {
  if (Adodc1Model) Adodc1Model->resetColumnWidths();
}

// The six shares add up to 0.8 of the grid's width. At 1000 pixels the columns get 100, 200, 100,
// 200, 100 and 100, which leaves 200 for what follows them.
void FrmSaici::applySummaryProportions() {
  if (!Adodc1Model) return;
  const int width = DataGrid1->width();
  const double parts[6] = {0.1, 0.2, 0.1, 0.2, 0.1, 0.1};
  // Shown before the widths are set, since column 0 gets a share too. It stays visible until the
  // pointer next crosses the form's background.
  Adodc1Model->setColumnHidden(0, false);
  for (int c = 0; c < 6; ++c) Adodc1Model->setColumnWidth(c, qRound(width * parts[c]));
}

// Called before the rows are read for marking, clearing or counting, so that a mark still open in
// the grid is included. On false the user has already been told, and the caller just returns.
bool FrmSaici::storePendingEdit() {
  if (Adodc1.update()) return true;
  ui::prompter().message(Adodc1.lastError());
  return false;
}

void FrmSaici::Command2_Click() {
  auto& p = ui::prompter();
  // The compiled rows are appended, so rows left from another round would mix with them. A
  // recordset that is not open is turned away with the same message.
  if (!Adodc1.isOpen() || Adodc1.recordCount() > 0) {
    p.message(QStringLiteral("请先清空下表，才能编汇。"));
    return;
  }
  openSummary();
  rebind();
  // The three parts are trimmed before the comparison, so a box with nothing but blanks counts as
  // empty.
  const RoundKey key{basic::Trim(CmbXiang->currentText()), basic::Trim(CmbZu->currentText()),
                     basic::Trim(Combo1->currentText())};
  if (key.event.isEmpty() || key.group.isEmpty() || key.round.isEmpty()) {
    p.message(QStringLiteral("项目栏，分组栏，属性栏内容均不能为空！"));
    return;
  }

  QVector<SummaryRow> rows = compileRound(readStatistics(loadForm<FrmChair>().AdcM), key);
  const QString mask = basic::Trim(Combo2->currentText());
  if (!mask.isEmpty()) {
    // One result that does not fit the format stops the whole run, and at this point nothing has
    // been stored.
    if (const auto found = unmaskableResults(rows); !found.isEmpty()) {
      p.message(unmaskableMessage(found));
      return;
    }
    // The format is applied before the rows are stored, because the sort buttons work on the
    // stored 成绩.
    maskResults(rows, mask);
  }
  QString error;
  if (!appendSummary(vz().connString, rows, &error)) {
    p.message(QStringLiteral("编汇失败，赛次汇总表没有改动：") + error);
    return;
  }
  // The rows were added through the connection string, so the open recordset shows them only after
  // a new query.
  common::requeryOrTell(Adodc1);
  rebind();
  // Without a format the rows are stored all the same. The user gets a hint about sorting, and the
  // column widths stay as rebind left them.
  if (mask.isEmpty()) {
    p.message(QStringLiteral("提示：没有指定成绩格式，编汇结果会影响成绩排序 建议先指定成绩格式后再编排。"));
    return;
  }
  applySummaryProportions();
}

void FrmSaici::sortBy(const QString& text) {
  if (Adodc1.recordCount() <= 0) return;
  // Kept for CmdGet_Click, which passes the current order to markQualifiers.
  sortText_ = text;
  Adodc1.setSort(text);
  common::requeryOrTell(Adodc1);
  rebind();
  applySummaryProportions();
}

void FrmSaici::CmdSortUp_Click() { sortBy(QStringLiteral("成绩")); }
void FrmSaici::CmdSortDown_Click() { sortBy(QStringLiteral("成绩 DESC")); }
// Heat first, then place within the heat: heat 1 places 1 and 2 come before heat 2 place 1.
void FrmSaici::Cmdsort_Click() { sortBy(QStringLiteral("小组序号,小组名次")); }
void FrmSaici::CmdSortUnit_Click() { sortBy(QStringLiteral("单位")); }

void FrmSaici::Command3_Click() {
  QString error;
  // An edit still open in the grid belongs to a row about to go.
  Adodc1.update();
  if (!db::Database::execute(vz().connString, QStringLiteral("delete from 赛次汇总"), {}, &error))
    ui::prompter().message(QStringLiteral("清空赛次汇总表失败，表内各行保持不变：") + error);
  // Runs after a failed delete as well, so that the grid shows what the table really holds.
  openSummary();
  rebind();
}

void FrmSaici::CmdGet_Click() {
  auto& p = ui::prompter();
  if (Adodc1.recordCount() <= 0) return;
  if (!storePendingEdit()) return;
  const SummaryTable table = readSummary(Adodc1);
  // Marks set by rule are not mixed with marks already there. The button goes grey, and
  // CmdDelGet_Click is what enables it again.
  if (holdsQualifierMark(table.rows)) {
    p.message(kClearMarksFirst);
    CmdGet->setEnabled(false);
    return;
  }
  // The counts are passed on as typed; markQualifiers judges the texts, and its refusal is shown
  // before any mark is written.
  const MarkingCounts counts{TexCJ->text(), TexMC->text(), TexMCBu->text(), TexBu->text()};
  const Marking marking = markQualifiers(selectedRule(), table.rows, counts, sortText_, table.bookmarks);
  if (!marking.ok()) {
    p.message(marking.refusal);
    return;
  }
  QString error;
  if (!storeMarks(Adodc1, table, marking.marks, &error)) {
    p.message(QStringLiteral("录取失败，录取栏没有改动：") + error);
    return;
  }
  // A rule may come back with an order of its own. It is adopted only once the marks are stored,
  // so a failed run leaves both the sort and sortText_ as they were.
  if (!marking.sortText.isEmpty()) {
    sortText_ = marking.sortText;
    Adodc1.setSort(sortText_);
  }
  rebind();
  applySummaryProportions();
}

void FrmSaici::CmdDelGet_Click() {
  // An empty table has no marks to clear, but the click still goes on to enable CmdGet below.
  if (Adodc1.recordCount() > 0) {
    if (!storePendingEdit()) return;
    const SummaryTable table = readSummary(Adodc1);
    QString error;
    if (!storeMarks(Adodc1, table, clearedMarks(table.rows), &error)) {
      ui::prompter().message(QStringLiteral("清除录取失败，录取栏没有改动：") + error);
      return;
    }
  }
  rebind();
  CmdGet->setEnabled(true);
}

void FrmSaici::CmdLoadto_Click() {
  auto& p = ui::prompter();
  if (Combo1->currentText().isEmpty() || basic::Trim(CmbXiang->currentText()).isEmpty() ||
      basic::Trim(CmbZu->currentText()).isEmpty()) {
    p.message(QStringLiteral("项目码和组码 属性均不能为空！请选定这三项后重新进行 编汇 操作。"));
    return;
  }
  if (Adodc1.recordCount() <= 0) {
    p.message(QStringLiteral("赛次汇编记录为空！请先进行编汇操作！"));
    return;
  }
  // The question comes before anything is stored: any answer but Yes leaves an open edit pending.
  if (p.question(handOverQuestion(CmbXiang->currentText(), CmbZu->currentText(), Combo1->currentText())) !=
      ui::Answer::Yes)
    return;
  if (!storePendingEdit()) return;
  // The rows are read after the pending edit is stored, so a "Y" typed just before the click is
  // seen by the count.
  const int count = qualifierCount(readSummary(Adodc1).rows);
  if (count == 0) {
    p.message(QStringLiteral("尚没有录取任何选手！请先进行录取操作。"));
    return;
  }
  FrmLQset& builder = loadForm<FrmLQset>();
  // The label shows the count of this moment. The builder reads the rows again when its own button
  // is pressed, so marks changed in between are what it works with.
  builder.Label1->setText(qualifierCountLabel(count));
  showForm<FrmLQset>();
}

}  // namespace chair
