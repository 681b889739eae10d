// The main window's commands on the statistics table: delete, sort, column
// widths, the bib pop-up and the edit lock.
#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include "chair/entries/FrmApply.h"
#include "chair/forms.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/mainwindow/grid_tools.h"
#include "chair/mainwindow/heat_row.h"
#include "platform/db/recordset_model.h"

namespace chair {

namespace {
// Hands every key typed into the grid to DGdm_KeyPress, which may replace it.
class GridKeyFilter : public QObject {
 public:
  explicit GridKeyFilter(FrmChair* w) : QObject(w), w_(w) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || replacing_) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    int ascii = key->key() == Qt::Key_Backspace ? 8 : key->text().isEmpty() ? 0 : key->text().at(0).unicode();
    if (ascii == 0) return false;
    const int typed = ascii;
    w_->DGdm_KeyPress(ascii);
    if (ascii == typed) return false;
    // The replacement reaches the grid in place of the typed key.
    QKeyEvent enter(QEvent::KeyPress, ascii == 13 ? Qt::Key_Return : 0, Qt::NoModifier,
                    QString(QChar(ascii)));
    replacing_ = true;
    QCoreApplication::sendEvent(watched, &enter);
    replacing_ = false;
    return true;
  }

 private:
  FrmChair* w_;
  bool replacing_ = false;
};
}  // namespace

void FrmChair::connectTableTools() {
  connect(CmdDel, &QPushButton::clicked, this, &FrmChair::CmdDel_Click);
  connect(CmdPaixu, &QPushButton::clicked, this, &FrmChair::CmdPaixu_Click);
  connect(CmdXiao, &QPushButton::clicked, this, &FrmChair::CmdXiao_Click);
  connect(DGdm, &QTableView::doubleClicked, this, &FrmChair::DGdm_DblClick);
  connect(mnuMToid, &QAction::triggered, this, &FrmChair::mnuMToid_Click);
  DGdm->installEventFilter(new GridKeyFilter(this));
}

void FrmChair::CmdDel_Click() {
  if (AdcMModel) deleteHeatRow(AdcM, *AdcMModel);
}

void FrmChair::CmdPaixu_Click() { sortHeatTable(AdcM); }

void FrmChair::CmdXiao_Click() {
  if (!AdcMModel) return;
  if (CmdXiao->text() == QStringLiteral("收缩")) {
    CmdXiao->setText(QStringLiteral("放大"));
    for (int c = 0; c < AdcM.fieldCount(); ++c)
      AdcMModel->setColumnWidth(c, qRound(DGdm->columnWidth(c) * narrowFactor(c)));
  } else {
    CmdXiao->setText(QStringLiteral("收缩"));
    AdcMModel->resetColumnWidths();
  }
}

void FrmChair::DGdm_DblClick() {
  FrmApply* entries = loadedForm<FrmApply>();
  const QModelIndex cell = DGdm->currentIndex();
  if (!entries || !cell.isValid()) return;
  const std::optional<QString> name = bibPopupName(entries->Adodc1, AdcM.value(heatrow::kHeat).toString(),
                                                   cell.column(), cell.data().toString());
  if (!name) return;
  mnuMToid->setVisible(true);
  mnuMToid->setText(QStringLiteral("转换为:") + *name);
  mnuChange->popup(QCursor::pos());
}

void FrmChair::mnuMToid_Click() {
  const QModelIndex cell = DGdm->currentIndex();
  if (!cell.isValid()) return;
  AdcM.setValue(cell.column(), popupChoice(mnuMToid->text()));
}

void FrmChair::DGdm_KeyPress(int& KeyAscii) { KeyAscii = lockedKey(KeyAscii, editAllow); }

void FrmChair::mnuLockTable_Click() {
  editAllow = false;
  mnuLockTable->setEnabled(false);
  mnuUnlock->setEnabled(true);
  // No editor opens while locked, so typing only ever reaches the grid.
  if (DGdm->editTriggers() != QAbstractItemView::NoEditTriggers)
    DGdm->setProperty("unlockedTriggers", int(DGdm->editTriggers()));
  DGdm->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void FrmChair::mnuUnlock_Click() {
  editAllow = true;
  mnuUnlock->setEnabled(false);
  mnuLockTable->setEnabled(true);
  const QVariant triggers = DGdm->property("unlockedTriggers");
  if (triggers.isValid()) DGdm->setEditTriggers(QAbstractItemView::EditTriggers(triggers.toInt()));
}

}  // namespace chair
