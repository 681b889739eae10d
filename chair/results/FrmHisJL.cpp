/*
 * Shows the history records table in an editable grid and lets the user fill, clear, check and
 * export it. Adodc1 holds the open table and RecordsGridModel presents it in DataGrid1; helper
 * functions add or delete rows through the connection string, so Adodc1 is requeried after them to
 * show the result. The first column is the row key, and it is hidden again after such reloads and
 * on several window events. A double click in the sex column puts CmbZu over the cell, and its
 * loss of focus writes the choice back. The window closes through CmdOK_Click, once the records
 * pass the check and the user agrees.
 */
#include "chair/results/FrmHisJL.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QTableView>

#include "chair/data_control_bar.h"
#include "chair/entries/entry_exports.h"
#include "chair/forms.h"
#include "chair/results/grid_edit.h"
#include "chair/results/records.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "platform/db/recordset_model.h"
#include "platform/ui/prompter.h"

namespace chair {

using namespace results;

namespace {
const QString kByEvent = QStringLiteral("项目码,组码");
constexpr int kSexColumn = 1;
}  // namespace

FrmHisJL::FrmHisJL() {
  setWindowTitle(QStringLiteral("历史记录"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(tw(10230), tw(6045));
  // Tracking makes mouse moves arrive with no button held; mouseMoveEvent uses them to hide the
  // key column again.
  setMouseTracking(true);

  Label1 = label(this, "Label1", kRecordsNotice, {120, 120, 9855, 615}, kNotice | kTopLeft);
  DataGrid1 = control<QTableView>(this, "DataGrid1", {135, 720, 9885, 4215});
  Adodc1Bar = control<DataControlBar>(this, "Adodc1", {150, 5070, 2055, 450}, &Adodc1, QStringLiteral("历史记录"));
  CmdReFill = button(this, "CmdReFill", QStringLiteral("重 置"), {2340, 5085, 780, 375});
  Command1 = button(this, "Command1", QStringLiteral("清空重填"), {3150, 5070, 1095, 410});
  CmdOK = button(this, "CmdOK", QStringLiteral("确  定"), {4350, 5070, 1095, 410});
  CmdEXCEL = button(this, "CmdEXCEL", QStringLiteral("导出EXCEL表..."), {5760, 5070, 1545, 410});
  growWrappedLabels(this);
  CmbZu = namedChild<QComboBox>(this, "CmbZu");
  CmbZu->setEditable(true);
  CmbZu->setInsertPolicy(QComboBox::NoInsert);
  CmbZu->addItems({QStringLiteral("男"), QStringLiteral("女")});
  CmbZu->hide();
  // Kept for the first column, which is the row key: it is never offered.
  CmbXiang = namedChild<QComboBox>(this, "CmbXiang");
  CmbXiang->setEditable(true);
  CmbXiang->hide();
  // Both filters end in eventFilter: this one catches the list losing focus, the next one mouse
  // clicks in the grid.
  CmbZu->installEventFilter(this);
  DataGrid1->viewport()->installEventFilter(this);

  connect(CmdReFill, &QPushButton::clicked, this, &FrmHisJL::CmdReFill_Click);
  connect(Command1, &QPushButton::clicked, this, &FrmHisJL::Command1_Click);
  connect(CmdOK, &QPushButton::clicked, this, &FrmHisJL::CmdOK_Click);
  connect(CmdEXCEL, &QPushButton::clicked, this, &FrmHisJL::CmdEXCEL_Click);
  connect(DataGrid1, &QTableView::doubleClicked, this, [this] { DataGrid1_DblClick(); });
  reportWriteErrors(Adodc1, this);
}

FrmHisJL::~FrmHisJL() = default;

void FrmHisJL::hideKeyColumn() {
  // Resize and mouse events can come before Form_Load has created the model.
  if (model) model->setColumnHidden(0, true);
}

void FrmHisJL::writeFailed(const QString& error) {
  ui::prompter().message(kRecordsWriteFailed + error, ui::MessageKind::Warning);
}

void FrmHisJL::Form_Load() {
  const VozerModule& m = vz();
  // A failed open is only told here; the model is still attached, and the isOpen test further down
  // ends the load.
  if (!Adodc1.open(m.connString, kRecordsTable))
    ui::prompter().message(QStringLiteral("历史记录表无法读取：") + Adodc1.lastError(), ui::MessageKind::Warning);
  model = new RecordsGridModel(&Adodc1, this);
  model->attach(DataGrid1);
  centreOnScreen(this);
  hideKeyColumn();
  // Rows are generated only for an open, empty table and a catalogue with both groups and events,
  // so stored records are not touched by opening the window.
  if (!Adodc1.isOpen() || Adodc1.recordCount() > 0 || m.groupCount <= 0 || m.eventCount <= 0) return;
  QString error;
  if (!addRecordRows(m.connString, catalogueRecordRows(m), &error)) {
    writeFailed(error);
    return;
  }
  common::requeryOrTell(Adodc1);
  Adodc1.setSort(kByEvent);
  hideKeyColumn();
}

void FrmHisJL::CmdReFill_Click() {
  // The grid's own changes go first: if they cannot be stored, nothing is added and the grid is
  // not reloaded over them.
  if (!Adodc1.update()) {
    writeFailed(Adodc1.lastError());
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const VozerModule& m = vz();
  // The missing rows are worked out from a fresh read-only copy of the table, separate from the
  // recordset behind the grid.
  db::Recordset snapshot;
  QString error;
  bool ok = snapshot.open(m.connString, kRecordsTable, db::LockMode::ReadOnly);
  if (!ok) error = snapshot.lastError();
  else ok = addRecordRows(m.connString, missingRecordRows(m, snapshot), &error);
  if (ok) {
    common::requeryOrTell(Adodc1);
    Adodc1.setSort(kByEvent);
    hideKeyColumn();
  }
  // The wait pointer goes on success and failure alike, and before the message box opens.
  QApplication::restoreOverrideCursor();
  if (!ok) writeFailed(error);
}

void FrmHisJL::Command1_Click() {
  if (ui::prompter().question(kRecordsClearQuestion) != ui::Answer::Yes) return;
  QString error;
  if (!deleteAllRecords(vz().connString, &error)) writeFailed(error);
  // The requery also runs after a failed delete, so that the grid shows what the table really
  // holds.
  common::requeryOrTell(Adodc1);
  hideKeyColumn();
}

void FrmHisJL::CmdOK_Click() {
  auto& p = ui::prompter();
  // A cell editor still open is committed before the update; otherwise the text being typed would
  // be missing from both the table and the check.
  commitOpenEdit(DataGrid1);
  if (!Adodc1.update()) {
    writeFailed(Adodc1.lastError());
    return;
  }
  const int n = Adodc1.recordCount();
  if (n > 0) {
    QVector<StoredRecord> records;
    records.reserve(n);
    const int c = Adodc1.fieldIndex(kColRecord), e = Adodc1.fieldIndex(QStringLiteral("项目码")),
              g = Adodc1.fieldIndex(QStringLiteral("组码"));
    // A column the table lacks reads as an invalid variant, which becomes an empty text in the
    // event and group fields.
    auto at = [this](int r, int column) { return column >= 0 ? Adodc1.valueAt(r, column) : QVariant(); };
    for (int r = 0; r < n; ++r) records << StoredRecord{at(r, e).toString(), at(r, g).toString(), at(r, c)};
    int offending = -1;
    const QString fault = recordsFault(vz(), records, &offending);
    if (!fault.isEmpty()) {
      // Records were collected in row order, so an index into them is also the row to move to. The
      // window stays open for the correction.
      if (offending >= 0) Adodc1.setAbsolutePosition(offending);
      p.message(fault);
      return;
    }
  } else {
    // An empty table is no obstacle: after this notice the user is still asked whether to close.
    p.message(kZeroRecordsNotice);
  }
  if (p.question(recordsCloseQuestion(n)) == ui::Answer::Yes) unloadForm<FrmHisJL>();
}

void FrmHisJL::CmdEXCEL_Click() {
  commitOpenEdit(DataGrid1);
  entries::presentExport(recordsWorkbook(Adodc1), kRecordsSheet);
}

void FrmHisJL::DataGrid1_DblClick() {
  if (Adodc1.recordCount() == 0) return;
  const QModelIndex index = DataGrid1->currentIndex();
  // The first column is the row key the database fills: nothing to pick there.
  if (!index.isValid() || index.column() != kSexColumn) return;
  const int left = DataGrid1->x() + DataGrid1->columnViewportPosition(kSexColumn);
  // gridMouseY counts fifteenths of a pixel from the grid's top edge, as eventFilter stores it. A
  // release at pixel 40 in a viewport that starts at 25 gives 975, and 945 after the 30 is taken
  // off, so the list opens at the height of the click and not at the row's edge.
  const int top = DataGrid1->y() + tw(vz().gridMouseY - 30);
  CmbZu->move(left, top);
  CmbZu->resize(DataGrid1->columnWidth(kSexColumn), CmbZu->sizeHint().height());
  CmbZu->setEditText(index.data(Qt::EditRole).toString());
  CmbZu->show();
  CmbZu->raise();
  CmbZu->setFocus();
}

void FrmHisJL::CmbZu_Validate() {
  // A hidden list has no choice waiting, so a repeated call writes nothing to the grid.
  if (CmbZu->isHidden()) return;
  const QModelIndex index = DataGrid1->currentIndex();
  if (Adodc1.recordCount() > 0 && index.isValid()) model->setData(index, CmbZu->currentText(), Qt::EditRole);
  CmbZu->hide();
}

bool FrmHisJL::eventFilter(QObject* watched, QEvent* event) {
  if (watched == CmbZu && event->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    const QWidget* list = CmbZu->view()->window();
    const QWidget* now = QApplication::focusWidget();
    const bool intoOwnList = now && (now == list || list->isAncestorOf(now));
    // Opening the drop-down, switching to another window or moving into the list's own popup is
    // not leaving the field. Treating these as leaving would store the value and hide the list
    // while the user is still choosing.
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !intoOwnList) CmbZu_Validate();
  } else if (watched == DataGrid1->viewport()) {
    if (event->type() == QEvent::MouseButtonRelease)
      vz().gridMouseY = qRound(static_cast<QMouseEvent*>(event)->position().y() * 15 +
                               DataGrid1->viewport()->y() * 15);
    else if (event->type() == QEvent::MouseButtonPress)
      hideKeyColumn();
  }
  // The events handled above are passed on as well, so the grid still selects cells and the list
  // still handles its focus change.
  return QWidget::eventFilter(watched, event);
}

void FrmHisJL::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  hideKeyColumn();
}

void FrmHisJL::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  hideKeyColumn();
}

void FrmHisJL::closeEvent(QCloseEvent* event) {
  // Closed only through "确  定"; the program's exit unloads it.
  event->ignore();
}

}  // namespace chair
