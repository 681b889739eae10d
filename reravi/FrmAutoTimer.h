#pragma once
// The field workstation's main window: eight lane columns for the heat being
// timed, the heat table 比赛进程 in a grid with its side buttons, the timing
// buttons and the menus. It stays open for the whole run.
#include <QMainWindow>

#include <functional>
#include <memory>

#include "common/printb.h"
#include "platform/db/recordset.h"
#include "reravi/calibration.h"
#include "reravi/lane_timing.h"
#include "reravi/reravi_module.h"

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
class PrintSurface;
class SerialPort;
}

namespace reravi {

class FrmAutoTimer : public QMainWindow {
  Q_OBJECT
 public:
  FrmAutoTimer();
  ~FrmAutoTimer() override;

  // False when the heat table cannot be read (told, naming the file): the
  // field cannot work without it, and shows no table it did not read.
  bool Form_Load();
  void Form_Resize();
  void Form_Unload();

  // From the start of a heat until its results are saved or cleared.
  bool heatInProgress() const;
  // What 关闭 settles: with `ask`, a heat in progress asks
  // "本组计时结果尚未存档，关闭后将丢失，确定要关闭吗？" and false (the window
  // stays) unless answered 是. Without, nobody to ask: the heat is lost.
  bool settleBeforeClose(bool ask);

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
  QWidget *Line5, *Line6;  // the start lamp's two hands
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

  // ---- the timing device's port and the two contact ports ----
  platform::SerialPort* MSComm1 = nullptr;
  platform::SerialPort* MSComm2 = nullptr;  // lanes 4 to 6
  platform::SerialPort* MSComm3 = nullptr;  // lanes 7 and 8, the start
  int timingPortNo = 1;

  // ---- the timed heat ----
  LaneTiming timing{rv()};
  // The heat row being timed, held from 预备 or a start until 存档 or 清零.
  db::Bookmark timedRow = db::kNoBookmark;
  // Reads the counter; tests put a counter of their own here.
  std::function<qint64()> counter = &counterNow;
  // The nine contact lines as the ports give them now.
  ContactLines readContactLines();

  void CmdLoad_Click();
  void CmdSet0_Click();
  void CmdStart_Click();
  void CmdStop_Click();
  void CmdSave_Click();
  void Command1_Click();
  void LabDao_Click(int Index);
  void LabTime_Click(int Index);
  void MSComm1_OnComm(const QByteArray& bytes, const QVector<qint64>& stampsNs);
  // The timing port failed while open (device unplugged) and is closed now.
  void MSComm1_PortLost();
  // The timing port dropped bytes that came faster than the window took them.
  void MSComm1_Flooded();

  // What the person at the field computer must know of the timing port and
  // that no message box may hold up: a reader refused real-time priority, a
  // flood of bytes. Red, under the heat table; empty when all is well.
  QLabel* LabPort;
  void showPortNotice();
  // Shows the timing state in the lanes, lamps and buttons.
  void showTiming();

  // ---- the calibration panel, hidden until 普通校正 ----
  QFrame* Frame0;
  QLabel* Label14[8];
  QPushButton *CmdBegin, *CmdOk, *CmdClose;
  QLineEdit* TexJJ;
  Calibration calibration{rv(), timing};

  void mnuPchk_Click();
  void mnuQchk_Click();
  void CmdBegin_Click();
  void CmdOk_Click();
  void CmdClose_Click();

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
  void CmdDaoru_Click();
  void CmdOut_Click();
  void CmdPrint_Click();

  // One heat's table from printGrid and printRemark on the page being
  // printed, its box at (x0, y0), Wb wide and Hb high, in twips.
  void printb(float x0, float y0, float Wb, float Hb);
  common::HeatPrintGrid printGrid;
  QString printRemark;

  // "当前计时校正系数：" and the coefficient as the label shows it.
  void showCorrFactor();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildLanes(QWidget* body);
  void buildButtons(QWidget* body);
  void buildMenus();
  void connectPort(platform::SerialPort* port);
  void showCurrentRow();
  void bindBox(QLineEdit* box, int column);
  void placeSeparators();
  void buildCalibrationPanel(QWidget* body);
  // Held while a command works on the heat table or the ports: every other
  // command is off meanwhile. Afterwards the side buttons and menu commands
  // are as they were, and the timing buttons and the grid as the heat's state
  // gives them.
  class CommandsBusy;
  int busy_ = 0;

  platform::PrintSurface* printSurface_ = nullptr;

  bool unloading_ = false;
  // The lines of LabPort: the timing port's priority and its last flood.
  QString priorityNotice_, floodNotice_;
  // Opens `port` as the timing port: at real-time priority where granted.
  bool openTimingPort(platform::SerialPort* port);
};

// The coefficient as the main window's label writes it: a leading blank and
// no zero before the decimal point (" .0032").
QString corrFactorLabelText(float corrFactor);

}  // namespace reravi
