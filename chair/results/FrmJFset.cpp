/*
 * Binds one recordset over 计分值表 to the grid and turns its stored rows into the score table held by
 * the shared VozerModule. Form_Load has to run before the commands, because it opens the recordset
 * and creates the model they use. The commands that change points first store any open edit, then
 * write through the connection, not the recordset, and requery so that the grid shows the result.
 * Command1_Click reads the table afresh and replaces the shared score table only when the whole
 * check succeeds.
 */
#include "chair/results/FrmJFset.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QTableView>

#include "chair/forms.h"
#include "chair/results/grid_edit.h"
#include "chair/results/score_rules.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "platform/db/recordset_model.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"

namespace chair {

using namespace results;

namespace {
const QString kSource = QStringLiteral("计分值表");
// The first field leads the order. With events 1, 2 and groups A, B, kByEvent lists 1A, 1B, 2A, 2B
// and kByGroup lists 1A, 2A, 1B, 2B.
const QString kByEvent = QStringLiteral("项目码,组码");
const QString kByGroup = QStringLiteral("组码,项目码");
}  // namespace

FrmJFset::FrmJFset() {
  setWindowTitle(QStringLiteral("计分规则设定"));
  // Neither maximised nor closed from the title bar: the confirmation closes it.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
  resize(tw(10440), tw(9300));
  // Without tracking, Qt delivers move events only while a button is held, and Form_MouseMove
  // would seldom run.
  setMouseTracking(true);

  Label1 = label(this, "Label1",
                 QStringLiteral("计分值设置表： 格式为分值加斜杠符串连，例如 取前8名计分可输入 9/7/6/5/4/3/2/1/"),
                 {120, 120, 10080, 420}, kNotice);
  DGDjf = control<QTableView>(this, "DGDjf", {120, 600, 6600, 7500});
  Combo1 = control<QComboBox>(this, "Combo1", {6960, 600, 3240, 360});
  Combo1->setEditable(true);
  // Typed strings can be used for filling but are not added to the presets.
  Combo1->setInsertPolicy(QComboBox::NoInsert);
  Combo1->addItems(pointsPresets());
  // Set after addItems, since filling an empty box makes its first item current and would replace
  // this text.
  Combo1->setEditText(kDefaultPoints);
  Command2 = button(this, "Command2", QStringLiteral("将选定分值填入左表指定栏"), {6960, 1200, 3240, 480});
  CmdDelAll = button(this, "CmdDelAll", QStringLiteral("指定行清空重填"), {6960, 1920, 3240, 480});
  Command3 = button(this, "Command3", QStringLiteral("全部清空重填"), {6960, 2640, 3240, 480});
  Command4 = button(this, "Command4", QStringLiteral("按项目排序"), {6960, 3600, 1560, 480});
  Command5 = button(this, "Command5", QStringLiteral("按分组排序"), {8640, 3600, 1560, 480});
  Command1 = button(this, "Command1", QStringLiteral("确定保存并关闭"), {6960, 7560, 3240, 540});
  CmbXiang = control<QComboBox>(this, "CmbXiang", {120, 8280, 2400, 360});
  CmbZu = control<QComboBox>(this, "CmbZu", {2640, 8280, 2400, 360});
  Command6 = button(this, "Command6", QStringLiteral("指 定"), {5160, 8220, 1200, 480});
  Command7 = button(this, "Command7", QStringLiteral("取消指定"), {6480, 8220, 1200, 480});

  const std::pair<QPushButton*, void (FrmJFset::*)()> handlers[] = {
      {Command1, &FrmJFset::Command1_Click}, {Command2, &FrmJFset::Command2_Click},
      {Command3, &FrmJFset::Command3_Click}, {CmdDelAll, &FrmJFset::CmdDelAll_Click},
      {Command4, &FrmJFset::Command4_Click}, {Command5, &FrmJFset::Command5_Click},
      {Command6, &FrmJFset::Command6_Click}, {Command7, &FrmJFset::Command7_Click}};
  for (const auto& [b, h] : handlers) connect(b, &QPushButton::clicked, this, h);
  reportWriteErrors(AdcJF, this);
}

FrmJFset::~FrmJFset() = default;

// A failed open is reported but the model is still created, so the later calls through model have
// an object to work on. The model is made once; a repeated load reopens the recordset under the
// same model.
void FrmJFset::bind() {
  if (!AdcJF.open(vz().connString, kSource))
    ui::prompter().message(QStringLiteral("计分值表无法读取：") + AdcJF.lastError(), ui::MessageKind::Warning);
  if (!model) {
    model = new db::RecordsetModel(&AdcJF, this);
    model->attach(DGDjf);
    // The points column is named for the program, not for the official.
    model->setColumnCaption(kPointsColumn, QStringLiteral("分值"));
  }
}

void FrmJFset::showRowsSorted() {
  AdcJF.setSort(kByEvent);
  // Column 0 holds the row key that Command2_Click and CmdDelAll_Click read with valueAt, so it is
  // hidden from the official but must stay in the data as the first field.
  model->setColumnWidth(0, 0);
  model->setColumnHidden(0, true);
}

void FrmJFset::Form_Load() {
  centreOnScreen(this);
  bind();
  const VozerModule& m = vz();
  CmbZu->clear();
  CmbZu->addItem(kAllGroups);
  CmbZu->addItems(catalogueList(m.groupCodes, m.groupCount));
  // Index -1 leaves the box without a choice, where adding the items had made the first one,
  // kAllGroups, current.
  CmbZu->setCurrentIndex(-1);
  CmbXiang->clear();
  CmbXiang->addItem(kAllEvents);
  CmbXiang->addItems(catalogueList(m.eventCodes, m.eventCount));
  CmbXiang->setCurrentIndex(-1);
  model->setColumnHidden(0, true);
  // Rows already in the table are kept as they are; only an open, empty table is filled below.
  if (!AdcJF.isOpen() || AdcJF.recordCount() > 0) return;
  // The rows are built from groups and events, so an empty catalogue on either side leaves nothing
  // to fill.
  if (m.groupCount <= 0 || m.eventCount <= 0) return;
  QString error;
  if (!fillScoringRows(m.connString, m, false, &error)) {
    writeFailed(error);
    return;
  }
  // The new rows went in through the connection, so the open recordset does not hold them until it
  // is requeried.
  common::requeryOrTell(AdcJF);
  showRowsSorted();
}

// Hides the key column again whenever the mouse moves over the window. The test covers moves that
// arrive before Form_Load has created the model.
void FrmJFset::Form_MouseMove() {
  if (model) model->setColumnHidden(0, true);
}

void FrmJFset::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  Form_MouseMove();
}

// Callers must stop on false: the error has been shown here, and going on would write or confirm
// without the value just typed.
bool FrmJFset::storeOpenEdit() {
  // A value still being typed belongs to what the command works on.
  commitOpenEdit(DGDjf);
  if (AdcJF.update()) return true;
  writeFailed(AdcJF.lastError());
  return false;
}

void FrmJFset::writeFailed(const QString& error) {
  ui::prompter().message(kScoringWriteFailed + error, ui::MessageKind::Warning);
}

// Replaces the selection rather than adding to it, and an empty table leaves nothing selected.
// Matches are gathered as bookmarks over the full pass and selected in one call.
void FrmJFset::Command6_Click() {
  model->clearSelection();
  const QString event = basic::Trim(CmbXiang->currentText());
  const QString group = basic::Trim(CmbZu->currentText());
  const int n = AdcJF.recordCount();
  if (n == 0) return;
  const int ce = AdcJF.fieldIndex(QStringLiteral("项目码")), cg = AdcJF.fieldIndex(QStringLiteral("组码"));
  QList<db::Bookmark> rows;
  for (int p = 0; p < n; ++p)
    if (matchesSelection(AdcJF.valueAt(p, ce), AdcJF.valueAt(p, cg), event, group)) rows.append(AdcJF.bookmarkAt(p));
  model->addToSelection(rows);
}

void FrmJFset::Command7_Click() { model->clearSelection(); }

void FrmJFset::Command2_Click() {
  auto& p = ui::prompter();
  const QList<int> rows = model->selectedPositions();
  if (rows.isEmpty()) {
    p.message(kNoRowSelected);
    return;
  }
  const QString text = Combo1->currentText();
  if (!isFillablePointsText(text)) {
    p.message(kBadFillText);
    return;
  }
  if (!storeOpenEdit()) return;
  QList<qint64> keys;
  // The selection is read again here because storing the edit comes between; the list taken at the
  // top serves only the check for no selection. Rows with keys 4, 7 and 9 would all receive the
  // same text.
  for (int pos : model->selectedPositions()) keys << AdcJF.valueAt(pos, 0).toLongLong();
  QString error;
  if (!writePointsStrings(AdcJF.connString(), keys, text, &error)) {
    writeFailed(error);
    return;
  }
  common::requeryOrTell(AdcJF);
  DGDjf->viewport()->update();
}

void FrmJFset::CmdDelAll_Click() {
  auto& p = ui::prompter();
  if (p.question(kEmptySelectedQuestion) != ui::Answer::Yes) return;
  // Tested after the question, so the official is asked even when no row is selected. Combo1 plays
  // no part in this command.
  if (model->selectedCount() == 0) {
    p.message(kNoRowSelectedToEmpty);
    return;
  }
  if (!storeOpenEdit()) return;
  QList<qint64> keys;
  for (int pos : model->selectedPositions()) keys << AdcJF.valueAt(pos, 0).toLongLong();
  QString error;
  if (!writePointsStrings(AdcJF.connString(), keys, QStringLiteral(""), &error)) {
    writeFailed(error);
    return;
  }
  common::requeryOrTell(AdcJF);
}

void FrmJFset::Command3_Click() {
  if (ui::prompter().question(kRefillQuestion) != ui::Answer::Yes) return;
  if (!storeOpenEdit()) return;
  QString error;
  if (!fillScoringRows(vz().connString, vz(), true, &error)) {
    writeFailed(error);
    return;
  }
  // The selection belongs to the rows as they were before the refill, so it is dropped before the
  // new ones are read.
  model->clearSelection();
  common::requeryOrTell(AdcJF);
  showRowsSorted();
}

void FrmJFset::Command4_Click() { AdcJF.setSort(kByEvent); }
void FrmJFset::Command5_Click() { AdcJF.setSort(kByGroup); }

void FrmJFset::Command1_Click() {
  auto& p = ui::prompter();
  VozerModule& m = vz();
  if (!AdcJF.isOpen() || AdcJF.recordCount() == 0) {
    p.message(kScoringEmptyTable);
    // Leaves the score table and the confirmed flag untouched. The return must follow at once,
    // since the form is not to be used after unloading.
    unloadForm<FrmJFset>();
    return;
  }
  // Has to come before the snapshot is opened, or the check would read the table without the value
  // still in the editor.
  if (!storeOpenEdit()) return;
  // The rules as stored, not as the grid shows them.
  db::Recordset snapshot;
  if (!snapshot.open(m.connString, kSource, db::LockMode::ReadOnly)) {
    p.message(QStringLiteral("计分值表无法读取：") + snapshot.lastError(), ui::MessageKind::Warning);
    return;
  }
  ScoringConfirmation c = confirmScoring(m, snapshotLookup(snapshot));
  p.message(c.message);
  // A faulty string keeps the table and flag of the last confirmation.
  if (!c.complete) return;
  // Takes effect before the closing question, so answering No keeps the window open with the new
  // rules already in force.
  m.ScoreTable = std::move(c.table);
  m.ScoringConfirmed = true;
  if (p.question(kScoringCloseQuestion) == ui::Answer::Yes) unloadForm<FrmJFset>();
}

void FrmJFset::closeEvent(QCloseEvent* event) {
  // Closed only through its confirmation; the program's exit unloads it.
  event->ignore();
}

}  // namespace chair
