#pragma once
// The check-in table window: the first-round heats of 预备进程 on the first
// page and the later-round heats of 后续进程 on the second. Its two
// recordsets are the way every other window reaches the two tables; the
// heat-making steps (composition, lane draw, unit separation, lane swaps) and
// the heat list message of one heat start from its buttons.
#include <QWidget>

#include "chair/heats/heat_rows.h"
#include "chair/heats/heat_table.h"
#include "platform/db/recordset.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTabBar;
class QTableView;

namespace db {
class RecordsetModel;
}

namespace common {
class DataControlBar;
}

namespace chair {

using common::DataControlBar;

class FrmJLB : public QWidget {
  Q_OBJECT
 public:
  FrmJLB();
  ~FrmJLB() override;

  void Form_Load();
  void TabStrip1_Click();
  void CmdSJ_Click();
  void Cmd1_Click();
  void CmdDel_Click();
  void CmdBP_Click();
  void Command1_Click();
  void Command2_Click();
  void Command3_Click();
  void Command4_Click();
  // Check-in lists, the check-in table workbook and pooled-heat sheets.
  void Command5_Click();
  void Command6_Click();
  void CmdEXCEL_Click();
  void CmdPrint_Click();

  // Column widths of the first twelve columns of the first-round grid.
  void gridSetWidth();
  // Puts one of the two pages in front without selecting its tab.
  void bringToFront(QGroupBox* frame);
  QGroupBox* frameInFront() const { return front_; }

  // The lane draw's random numbers; unset, each draw seeds a generator from
  // the clock.
  heats::RandomSource random;

  QLabel* Label1;
  QTabBar* TabStrip1;
  QWidget* TabPage;  // the tab strip's page area, behind the two frames

  QGroupBox* Frame1;
  QTableView* DGdm;
  db::Recordset AdcM;
  db::RecordsetModel* AdcMModel = nullptr;
  DataControlBar* AdcMBar;
  QPushButton* CmdSJ;
  QPushButton* Cmd1;
  QPushButton* CmdDel;
  QPushButton* CmdBP;
  QPushButton* Command1;
  QPushButton* CmdPrint;
  QPushButton* CmdEXCEL;
  QPushButton* Command4;
  QPushButton* Command5;

  QGroupBox* Frame2;
  QTableView* DataGrid1;
  db::Recordset Adodc1;
  db::RecordsetModel* Adodc1Model = nullptr;
  DataControlBar* Adodc1Bar;
  QPushButton* Command3;
  QPushButton* Command2;
  QPushButton* Command6;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void copyHeat(db::Recordset& rs, db::RecordsetModel* model, const QString& tableWord);
  void sameUnitCheck();
  bool store(const heats::HeatTable& before, const QVector<heats::HeatRow>& after, const QString& failure);
  bool store(const QVector<heats::HeatRow>& after, const QString& failure);
  void openFirstRound();
  void connectCheckinOutput();

  QGroupBox* front_ = nullptr;
};

}  // namespace chair
