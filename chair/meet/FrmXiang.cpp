/*
 * Edits the table 项目 through the recordset Adodc1 and copies standard event names into the current
 * row, either as its code or as a part of its note. Form_Load opens the table, creates the grid
 * model and fills the shared module state with the stored codes and combined events, so it has to
 * come before the handlers. The confirmation stores the pending edit, passes all rows to
 * confirmEventRows and offers to hide the window. Close requests are ignored.
 */
#include "chair/meet/FrmXiang.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTableView>

#include "chair/meet/catalogue.h"
#include "chair/meet/codes.h"
#include "chair/meet/events_grid.h"
#include "chair/meet/master_exports.h"
#include "chair/meet/master_rules.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "platform/db/recordset_model.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"

namespace chair {

namespace {
const QString kCode = QStringLiteral("项目码");
const QString kCapacity = QStringLiteral("小组容量");
const QString kNote = QStringLiteral("备注");

// The constructor decodes these narrow literals with fromUtf8, so they have to be compiled as
// UTF-8. The list box shows them in this order.
const char* const kStandardEvents[] = {
    "100米", "100米栏", "110米栏", "200米", "400米", "400米栏", "800米", "1000米", "1500米", "3000米",
    "5000米", "4*100米", "4*400米", "跳高", "撑竿跳高", "跳远", "三级跳远", "铅球", "铁饼", "标枪",
    "男子十项", "男子五项", "女子十项", "女子七项", "少男七项", "少女五项", "少男乙组四项", "少女乙组四项"};

// Tells the user how to write a row. A code such as 男子五项 ends in 项 with its number in Chinese, and
// its note lists the parts between percent signs, as in %跳远%标枪%. Keep the wording in step with the
// rules that test codes and notes.
QString rulesText() {
  return QStringLiteral(
             "    请在下表中输入或编辑全部比赛项目，注意：小组容量是指：各项目的最大小组人数（径赛项目输入赛道数，"
             "非径赛项目输入分组人数，0则表示不分组；项目码不能超过10个字符,全能运动项目码规定以") +
         QStringLiteral("\"..项\"") +
         QStringLiteral(
             "结尾，项字之前的数目统一用汉字，其备注栏内填写各分项的项目码，以一个%开头一个%号结尾，分项间以一个%号相隔！"
             "其他项目码则不能以“项”字结尾，相应备注栏则须为空！）,接力项目的项目码须包含") +
         QStringLiteral("\"接力\"") + QStringLiteral("字样或者包含") + QStringLiteral("\"*\"") +
         QStringLiteral("符号.)");
}
// Copies the rows in table order, blank ones included. Reading by position leaves the current row
// alone, so the selection survives a confirmation.
QList<EventRowValues> eventRows(db::Recordset& rs) {
  QList<EventRowValues> rows;
  const int code = rs.fieldIndex(kCode), capacity = rs.fieldIndex(kCapacity), note = rs.fieldIndex(kNote);
  for (int i = 0; i < rs.recordCount(); ++i)
    rows << EventRowValues{rs.valueAt(i, code), rs.valueAt(i, capacity), rs.valueAt(i, note)};
  return rows;
}
}  // namespace

FrmXiang::FrmXiang() {
  setWindowTitle(QStringLiteral("项目"));
  // No close box and no maximise button: the window is left by its confirmation.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowMinimizeButtonHint);
  setFixedSize(tw(10545), tw(8250));

  Label1 = label(this, "Label1", rulesText(), {120, 60, 10300, 1150}, kNotice);

  LstXiang = control<QListWidget>(this, "LstXiang", {120, 1320, 2300, 5800});
  for (const char* name : kStandardEvents) LstXiang->addItem(QString::fromUtf8(name));

  CmdIns = control<WrapButton>(this, "CmdIns", {2520, 1800, 1500, 1300},
                               QStringLiteral("将左表选定项目添加到右侧项目表中已选定的一行 -->"));
  CmdIns->setToolTip(QStringLiteral("先选定项目再添入右表指定行"));

  CmdBz = control<WrapButton>(this, "CmdBz", {2520, 3400, 1500, 1300},
                              QStringLiteral("将左表选定项目添加到右表指定的全能项目的备注栏 -->>"));
  CmdBz->setToolTip(QStringLiteral("先选定项目再添入右表指定行的备注栏"));

  LblXiang = label(this, "LblXiang", QStringLiteral("如果不选用左表项目名,则在右表内直接编辑也可."),
                   {2520, 5000, 1500, 1200}, kWrap);

  DataGrid1 = control<QTableView>(this, "DataGrid1", {4140, 1320, 6280, 5800});

  CmdAdd = button(this, "CmdAdd", QStringLiteral("添  加"), {4140, 7320, 1300, 450});
  CmdDel = button(this, "CmdDel", QStringLiteral("删  除"), {5540, 7320, 1300, 450});
  CmdOK = button(this, "CmdOK", QStringLiteral("确  定"), {6940, 7320, 1300, 450});
  Command1 = button(this, "Command1", QStringLiteral("导出EXCEL表"), {8340, 7320, 2080, 450});

  connect(CmdAdd, &QPushButton::clicked, this, &FrmXiang::CmdAdd_Click);
  connect(CmdIns, &QPushButton::clicked, this, &FrmXiang::CmdIns_Click);
  connect(CmdBz, &QPushButton::clicked, this, &FrmXiang::CmdBz_Click);
  connect(CmdDel, &QPushButton::clicked, this, &FrmXiang::CmdDel_Click);
  connect(CmdOK, &QPushButton::clicked, this, &FrmXiang::CmdOK_Click);
  connect(Command1, &QPushButton::clicked, this, &FrmXiang::Command1_Click);
  reportWriteErrors(Adodc1, this);
}

FrmXiang::~FrmXiang() = default;

// The chair:: prefix is needed: the bare name would find this member again and recurse without
// end.
int FrmXiang::xiangS(const QString& strjx) { return chair::xiangS(strjx); }

void FrmXiang::Form_Load() {
  // A table that cannot be opened is reported by the main window, which ends the program.
  static_cast<void>(Adodc1.open(vz().connString, QStringLiteral("项目")));
  model = new EventsGridModel(&Adodc1, this);
  model->attach(DataGrid1);
  // Columns count from 0, so only column 0 and those after 3 stay visible.
  for (int c = 1; c <= 3; ++c) model->setColumnHidden(c, true);
  fillEventCodes();
  // The table holds what a confirmation reads: the combined events stored in
  // an earlier run are known again at once, so that the steps that need them
  // work after a restart as they did after the confirmation.
  takeCombinedEvents(eventRows(Adodc1), vz());
  centreOnScreen(this);
}

// The count is that of the records, blank codes included. Three records give eventCount 3 and four
// strings, because tableCodes leaves slot 0 empty.
void FrmXiang::fillEventCodes() {
  VozerModule& m = vz();
  m.eventCount = Adodc1.recordCount();
  m.eventCodes = tableCodes(Adodc1, kCode);
}

// An item can be current without being selected, for example after a deselection, so both are
// required. An empty result tells the callers that nothing is chosen.
QString FrmXiang::chosenName() const {
  const QListWidgetItem* item = LstXiang->currentItem();
  return item && item->isSelected() ? basic::Trim(item->text()) : QString();
}

// newEventCode gets the codes already in the table, nulls included, to work out the new one. The
// row starts with capacity 0, which stands for an event not divided into groups.
void FrmXiang::CmdAdd_Click() {
  QList<QVariant> codes;
  for (int i = 0; i < Adodc1.recordCount(); ++i) codes << Adodc1.valueAt(i, Adodc1.fieldIndex(kCode));
  const QString code = newEventCode(codes);
  if (Adodc1.addNew({kCode, kCapacity}, {code, 0})) model->showCurrentRow();
}

void FrmXiang::CmdIns_Click() {
  auto& p = ui::prompter();
  const QString name = chosenName();
  if (name.isEmpty()) {
    p.message(QStringLiteral("先选取左表内项目,才能将项目码添入到右侧项目表!"));
    return;
  }
  // At either end marker there is no current record, and so no row to write the code to.
  if (Adodc1.bof() || Adodc1.eof()) {
    p.message(QStringLiteral("右侧项目表没有选定内容!先要点击添加按钮添加项目,再用鼠标在右表内指定项目行!"));
    return;
  }
  // Only a null code is replaced without asking. The question comes for other values, even when
  // the code equals the chosen name.
  if (!Adodc1.value(kCode).isNull() &&
      p.question(QStringLiteral("右侧项目表选定的当前项目码已存在,覆盖该码吗?")) != ui::Answer::Yes)
    return;
  Adodc1.setValue(kCode, name);
  // A combined event is not complete with its code alone, so the user is told how many parts its
  // note needs.
  if (isCombinedEvent(name))
    p.message(QStringLiteral("对于该全能项目，请在其备注栏内输入") + countWordOf(name) +
              QStringLiteral("的项目码，各项之间以一个%号相连！"));
}

// Adds the chosen name to the note of the current row. The checks run in the order selection,
// current row, repeated part, combined event, and the first failure is the one reported.
void FrmXiang::CmdBz_Click() {
  auto& p = ui::prompter();
  const QString name = chosenName();
  if (name.isEmpty()) {
    p.message(QStringLiteral("先选取可选项目,才能将项目码添入到右侧项目表!"));
    return;
  }
  if (Adodc1.bof() || Adodc1.eof()) {
    p.message(QStringLiteral("右侧项目表没有选定内容!"));
    return;
  }
  const QVariant note = Adodc1.value(kNote);
  // Keeps a part from being entered twice in the same note.
  if (noteHoldsSubEvent(note.toString(), name)) {
    p.message(QStringLiteral("该全能项目的备注中,已包含分项") + name);
    return;
  }
  const QString code = basic::Trim(Adodc1.value(kCode).toString());
  // Tests the code of the grid row, not the chosen name: the name is the part, the row is the
  // event that takes it.
  if (!isCombinedEvent(code)) {
    p.message(QStringLiteral("只有全能项目才可以输入备注栏,当前行项目码: ") + code +
              QStringLiteral(" 不被认为是全能项目。"));
    return;
  }
  // A null note counts as empty, so the first part starts a new note. The grid is moved only if
  // the write succeeded.
  if (Adodc1.setValue(kNote, noteWithSubEvent(note.isNull() ? QString() : note.toString(), name)))
    model->showCurrentRow();
}

void FrmXiang::CmdDel_Click() {
  deleteSelectedRows(*model, Adodc1, QStringLiteral("个项目"));
}

void FrmXiang::CmdOK_Click() {
  auto& p = ui::prompter();
  // The edit in progress is stored before the table is read.
  if (!Adodc1.update()) {
    p.message(Adodc1.lastError(), ui::MessageKind::Warning);
    return;
  }
  // Repeats what Form_Load did, so the grid returns to its short form even if these columns were
  // shown in between.
  for (int c = 1; c <= 3; ++c) model->setColumnHidden(c, true);
  const Confirmation c = confirmEventRows(eventRows(Adodc1), vz());
  for (const QString& text : c.messages) p.message(text);
  // After a stop the window stays open, with the messages already shown, so that the rows can be
  // corrected.
  if (c.stopped) return;
  // The pick lists are refreshed only on Yes; with No the user goes on editing and confirms again.
  if (p.question(eventsCloseQuestion(vz().eventCount)) == ui::Answer::Yes) {
    hide();
    refreshApplyLists();
  }
}

void FrmXiang::Command1_Click() {
  exportMasterTable(Adodc1, QStringLiteral("提示：接下来将项目表内容输出到EXCEL表，现在开始输出吗？"),
                    QStringLiteral("项目表"), QStringLiteral("项目表为空！"));
}

// The window flags only remove the close box. Alt+F4 and close() still send this event, and it is
// refused here.
void FrmXiang::closeEvent(QCloseEvent* event) { event->ignore(); }

}  // namespace chair
