#pragma once
// The field workstation's main window: eight lane columns for the heat being
// timed, the heat table 比赛进程 in a grid with its side buttons, the timing
// buttons and the menus. It stays open for the whole run.
#include <QMainWindow>

#include <memory>

#include "platform/db/recordset.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace db {
class RecordsetModel;
}
namespace platform {
class SerialPort;
}

namespace reravi {

class FrmAutoTimer : public QMainWindow {
  Q_OBJECT
 public:
  FrmAutoTimer();
  ~FrmAutoTimer() override;

  void Form_Load();
  void Form_Resize();
  void Form_Unload();

  // From the start of a heat until its results are saved or cleared.
  bool heatInProgress() const;

  // ---- lane columns, lanes 1 to 8 at 0 to 7 ----
  QLabel* LabDao[8];
  QFrame* ShpLamp[8];
  QLabel* LabTime[8];
  QLabel* LabSort[8];
  QLineEdit* TexName[8];
  QLineEdit* TexNumb[8];
  QLineEdit* TexUnit[8];
  QLabel *LabZu, *LabXiang, *LabLei0;
  QLineEdit* TexXZ;
  QFrame* Shp0;
  QLabel* Label13;  // the caption "成 绩"
  QLabel* Label15;  // the coefficient
  QLabel* ImgState[2];
  QFrame* Line1[7];
  QFrame* Line2[7];
  QFrame *Line3, *Line4;

  // ---- timing buttons ----
  QPushButton *CmdLoad, *CmdSet0, *CmdStart, *CmdStop, *CmdSave, *Command1;

  // ---- heat table ----
  db::Recordset AdcM;
  db::RecordsetModel* AdcMModel = nullptr;
  QTableView* DGdm;
  QPushButton *CmdOut, *CmdPrint, *CmdClear, *CmdDaoru, *CmdAdd, *CmdDel;

  // ---- the timing device's port ----
  platform::SerialPort* MSComm1 = nullptr;
  int timingPortNo = 1;

  // ---- menus, in menu order ----
  QAction *mnuCOMset, *mnuCOM;
  QMenu* MnuTimerChk;
  QAction *mnuPchk, *mnuQchk;
  QAction *mnuClose, *mnuMax, *mnuMin;

  void mnuCOMset_Click();
  void mnuCOM_Click();
  void mnuClose_Click();
  void mnuMax_Click();
  void mnuMin_Click();

  void CmdAdd_Click();
  void CmdDel_Click();
  void CmdClear_Click();

  // "当前计时校正系数：" and the coefficient as the label shows it.
  void showCorrFactor();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildLanes(QWidget* body);
  void buildButtons(QWidget* body);
  void buildMenus();
  void connectPort(platform::SerialPort* port);
  void showCurrentRow();
  void bindBox(QLineEdit* box, int column);
  void placeSeparators();

  bool unloading_ = false;
};

// The coefficient as the main window's label writes it: a leading blank and
// no zero before the decimal point (" .0032").
QString corrFactorLabelText(float corrFactor);

}  // namespace reravi
