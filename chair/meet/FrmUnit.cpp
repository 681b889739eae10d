/*
 * Edits the table 单位 through one recordset, Adodc1, which the grid, the control bar and the move,
 * delete and export buttons share. Form_Load opens it and creates the model, so it has to run
 * before the button handlers. The confirmation reads and writes the table through a second
 * recordset in batch mode, requeries Adodc1, and then passes the collected rows with the shared
 * module state to confirmUnitRows. Close requests are ignored; the window goes away when the
 * question after a confirmation is answered with Yes.
 */
#include "chair/meet/FrmUnit.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTableView>

#include "chair/data_control_bar.h"
#include "chair/forms.h"
#include "chair/meet/catalogue.h"
#include "chair/meet/codes.h"
#include "chair/meet/master_exports.h"
#include "chair/meet/master_rules.h"
#include "chair/meet/row_exchange.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "common/proportional_layout.h"
#include "platform/db/recordset_model.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"

namespace chair {

namespace {
// These are field names of the table, not captions: rewording one breaks the lookups below.
const QString kName = QStringLiteral("单位名称");
const QString kCode = QStringLiteral("代号");
const QString kPassword = QStringLiteral("报名密码");
}  // namespace

// Positions are in twips. Adodc1 is still closed here; the control bar only receives its address,
// and the data arrives in Form_Load.
FrmUnit::FrmUnit() {
  setWindowTitle(QStringLiteral("单位"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowMinimizeButtonHint);
  resize(tw(10860), tw(8235));

  Label1 = label(this, "Label1", QStringLiteral("单位名称:"), {120, 170, 1000, 300});
  TxtName = control<QLineEdit>(this, "TxtName", {1140, 120, 3000, 380});
  Label2 = label(this, "Label2", QStringLiteral("单位代号:(两位0-9数字组成)"), {4280, 170, 2800, 300});
  TxtDH = control<QLineEdit>(this, "TxtDH", {7100, 120, 1000, 380});
  CmdAdd = button(this, "CmdAdd", QStringLiteral("添加到单位表"), {8280, 100, 2400, 420});

  DataGrid1 = control<QTableView>(this, "DataGrid1", {120, 660, 10560, 6300});

  Adodc1Bar = control<DataControlBar>(this, "Adodc1", {120, 7100, 2300, 420}, &Adodc1, QStringLiteral("单位"));
  CmdDel = button(this, "CmdDel", QStringLiteral("删 除"), {2500, 7080, 800, 450});
  CmdOK = button(this, "CmdOK", QStringLiteral("确 定"), {3380, 7080, 800, 450});
  CmdDown = button(this, "CmdDown", QStringLiteral("下移"), {4260, 7080, 700, 450});
  CmdUP = button(this, "CmdUP", QStringLiteral("上移"), {5040, 7080, 700, 450});
  CmdEXCEL = button(this, "CmdEXCEL", QStringLiteral("导出EXCEL表"), {5820, 7080, 1350, 450});
  Cmdshow = button(this, "Cmdshow", QStringLiteral("显示其他栏"), {7250, 7080, 1150, 450});
  CmdHide = button(this, "CmdHide", QStringLiteral("隐藏其他栏"), {8480, 7080, 1150, 450});
  CmdMMbiao = button(this, "CmdMMbiao", QStringLiteral("导出密码表"), {9710, 7080, 1050, 450});

  connect(CmdAdd, &QPushButton::clicked, this, &FrmUnit::CmdAdd_Click);
  connect(CmdDel, &QPushButton::clicked, this, &FrmUnit::CmdDel_Click);
  connect(CmdOK, &QPushButton::clicked, this, &FrmUnit::CmdOK_Click);
  connect(CmdDown, &QPushButton::clicked, this, &FrmUnit::CmdDown_Click);
  connect(CmdUP, &QPushButton::clicked, this, &FrmUnit::CmdUP_Click);
  connect(CmdEXCEL, &QPushButton::clicked, this, &FrmUnit::CmdEXCEL_Click);
  connect(Cmdshow, &QPushButton::clicked, this, &FrmUnit::Cmdshow_Click);
  connect(CmdHide, &QPushButton::clicked, this, &FrmUnit::CmdHide_Click);
  connect(CmdMMbiao, &QPushButton::clicked, this, &FrmUnit::CmdMMbiao_Click);
  reportWriteErrors(Adodc1, this);

  // Has to come after the last control is created, because Form_Resize lays the controls out again
  // from what is saved here.
  common::layoutSave(this);
}

FrmUnit::~FrmUnit() = default;

// The table is opened before the model is built on it. The handlers use model without testing it
// for null.
void FrmUnit::Form_Load() {
  // A table that cannot be opened is reported by the main window, which ends the program.
  static_cast<void>(Adodc1.open(vz().connString, QStringLiteral("单位")));
  model = new db::RecordsetModel(&Adodc1, this);
  model->attach(DataGrid1);
  centreOnScreen(this);
}

void FrmUnit::Form_Resize() {
  common::LayoutSettings settings;
  settings.guarded = true;
  settings.guard = mainWindow();
  common::layoutApply(this, settings);
}

void FrmUnit::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

// Alt+F4 and close() end here without effect. CmdOK_Click can still put the window away, because
// hide() sends no close event.
void FrmUnit::closeEvent(QCloseEvent* event) { event->ignore(); }

// The checks stop at the first failure, and nothing is written until all have passed. Both values
// are trimmed first, so a typed " 07 " is checked, searched for and stored as "07".
void FrmUnit::CmdAdd_Click() {
  auto& p = ui::prompter();
  const QString name = basic::Trim(TxtName->text());
  const QString code = basic::Trim(TxtDH->text());
  if (name.isEmpty() || code.isEmpty()) {
    p.message(QStringLiteral("要添加的单位名称或代号不能为空！"));
    return;
  }
  if (!isValidUnitCode(code)) {
    p.message(QStringLiteral("提示:代号不合法，要求输入两位数代号。"));
    return;
  }
  if (Adodc1.find(kName, name, db::FindStart::First)) {
    p.message(QStringLiteral(" 表中已有同名单位！"));
    return;
  }
  // Name and code are tested separately, so a new name with a used code is refused as well.
  if (Adodc1.find(kCode, code, db::FindStart::First)) {
    p.message(QStringLiteral(" 表中已存在该代号！"));
    return;
  }
  Adodc1.addNew({kName, kCode}, {name, code});
  // Ends on the last record, so that showCurrentRow takes the grid to the end of the table.
  Adodc1.moveFirst();
  Adodc1.moveLast();
  model->showCurrentRow();
}

void FrmUnit::CmdDel_Click() {
  deleteSelectedRows(*model, Adodc1, QStringLiteral("个单位"));
}

// Moves the current unit one place by exchanging field values with the neighbouring record; +1 is
// down and -1 is up. The cursor and the grid follow only when the exchange succeeds.
void FrmUnit::moveUnit(int direction) {
  auto& p = ui::prompter();
  // An edit in progress is stored first, so that the exchange works on what the user sees; if it
  // cannot be stored, nothing is moved.
  if (!Adodc1.update()) {
    p.message(Adodc1.lastError(), ui::MessageKind::Warning);
    return;
  }
  if (!common::resyncOrTell(Adodc1)) return;
  if (Adodc1.bof() || Adodc1.eof()) return;
  // Positions count from 0. With 5 records, moving down from position 4 gives target 5 and moving
  // up from 0 gives -1; both end without a message.
  const int target = Adodc1.absolutePosition() + direction;
  if (target < 0 || target >= Adodc1.recordCount()) return;
  if (basic::Trim(Adodc1.value(kName).toString()).isEmpty()) {
    p.message(QStringLiteral("单位名称不能为空！"));
    return;
  }
  // Every field is exchanged, so the code and the password travel with the name. Exchanging the
  // name alone would give each unit the other's code.
  QList<int> columns;
  for (int c = 0; c < Adodc1.fieldCount(); ++c) columns << c;
  QString error;
  // A false result with an empty error text passes silently; only a text is shown.
  if (exchangeWithNeighbour(Adodc1, direction, columns, &error))
    model->showCurrentRow();
  else if (!error.isEmpty())
    p.message(error, ui::MessageKind::Warning);
}

void FrmUnit::CmdDown_Click() { moveUnit(+1); }
void FrmUnit::CmdUP_Click() { moveUnit(-1); }

// Acts on columns 2 to 4, counted from 0. Hiding only narrows them to 30 twips, so they stay part
// of the grid and the same call with 1000 brings them back.
void FrmUnit::setOtherColumnsWidth(int twips) {
  for (int c = 2; c <= 4; ++c) model->setColumnWidth(c, tw(twips));
  DataGrid1->viewport()->update();
}

void FrmUnit::Cmdshow_Click() { setOtherColumnsWidth(1000); }
void FrmUnit::CmdHide_Click() { setOtherColumnsWidth(30); }

void FrmUnit::CmdOK_Click() {
  auto& p = ui::prompter();
  // The batch recordset below reads the table for itself, so an edit still pending in Adodc1 would
  // be missed.
  if (!Adodc1.update()) {
    p.message(Adodc1.lastError(), ui::MessageKind::Warning);
    return;
  }
  // Cleaned names and new passwords are written for all units at once, or
  // not at all.
  db::Recordset batch;
  if (!batch.open(vz().connString, QStringLiteral("单位"), db::LockMode::Batch)) {
    p.message(batch.lastError(), ui::MessageKind::Warning);
    return;
  }
  QList<UnitRowValues> rows;
  // The system generator draws from the operating system and takes no seed, so a run of passwords
  // cannot be repeated. It is a shared object and is held by reference.
  QRandomGenerator& rng = *QRandomGenerator::system();
  for (bool on = batch.moveFirst(); on; on = batch.moveNext()) {
    const QVariant name = cleanUnitName(batch.value(kName));
    // Written only when cleaning changed the name, which keeps unchanged names out of the batch.
    if (name != batch.value(kName)) batch.setValue(kName, name);
    if (needsEntryPassword(batch.value(kPassword))) {
      // A null result means no password could be made for this code; the field then stays as it
      // was.
      const QVariant password = newEntryPassword(batch.value(kCode), rng);
      if (!password.isNull()) batch.setValue(kPassword, password);
    }
    // Collects the cleaned name in table order, also for rows that needed no change. The list is
    // used only after the batch has been written.
    rows << UnitRowValues{name, batch.value(kCode)};
  }
  // On failure the function leaves before confirmUnitRows, so the confirmation never works from
  // names that were not stored.
  if (!batch.updateBatch()) {
    p.message(batch.lastError(), ui::MessageKind::Warning);
    return;
  }
  // Adodc1 was read before the batch wrote, so without this the grid would keep the old names and
  // passwords.
  common::requeryOrTell(Adodc1);
  const Confirmation c = confirmUnitRows(rows, vz());
  // Messages are shown even when the confirmation stopped; a stop then leaves the window open for
  // corrections.
  for (const QString& text : c.messages) p.message(text);
  if (c.stopped) return;
  // No keeps the window open and skips the refresh of the pick lists, although the batch is
  // already stored.
  if (p.question(unitsCloseQuestion(vz().unitCount)) == ui::Answer::Yes) {
    hide();
    refreshApplyLists();
  }
}

void FrmUnit::CmdEXCEL_Click() {
  exportMasterTable(Adodc1, QStringLiteral("提示：接下来将单位表内容输出到EXCEL表，现在开始输出吗？"),
                    QStringLiteral("单位表"), QStringLiteral("单位表为空！"));
}

void FrmUnit::CmdMMbiao_Click() { exportPasswordTable(Adodc1); }

}  // namespace chair
