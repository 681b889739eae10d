#pragma once
// The programme booklet window: the time grid of every event and group with
// its heat or entry counts, the planned first-round and final times set into
// it, the booklet's cover texts and print option, and the three outputs: the
// booklet workbook, the planned-time sheet and the stored times.
#include <QWidget>

#include "chair/booklet/planned_times.h"
#include "platform/db/recordset.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace chair {

class ReportGrid;

class FrmCE : public QWidget {
  Q_OBJECT
 public:
  FrmCE();
  ~FrmCE() override;

  // The load: the grid with its heat counts, the sub-event rows, the entry
  // counts, then the stored times.
  void Form_Load();
  void formLoad();
  void Command1_Click();  // sub-event rows
  void Command2_Click();  // entry counts
  void Form_Resize();
  void TabStrip1_Click();

  void CmdWrite_Click();
  void Command4_Click();
  void Command5_Click();
  void CmdClose_Click();
  void Command3_Click();
  void CmdExcelCE_Click();

  // Stores the grid's times in 赛次预时 and unloads the window; on a failed
  // store tells why and stays open. True when stored.
  bool confirmAndClose();
  // The grid holds times other than those it opened with.
  bool timesChanged() const;

  QString NameToID(const QString& name);
  QString IDToName(const QString& id);
  QString IDToUnit(const QString& id);

  QTabBar* TabStrip1;
  QGroupBox* FramML;
  QGroupBox* Framface;
  QGroupBox* FramIn;
  ReportGrid* MSgd1;
  QComboBox* Combo1;
  QComboBox* Combo2;
  QComboBox* Combo3;
  QComboBox* Combo4;
  QPushButton* CmdWrite;
  QPushButton* Command4;
  QPushButton* Command5;
  QPushButton* Command3;
  QLabel* Label11;
  QLineEdit* Text1;
  QLineEdit* Text2;
  QLineEdit* Text3;
  QLineEdit* Text4;
  QCheckBox* ChkBM;
  QPushButton* CmdExcelCE;
  QPushButton* CmdClose;
  QLabel* Label12;
  db::Recordset Adodc2;  // 预备进程
  db::Recordset Adodc3;  // 运动员

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  booklet::CellSelection selection() const;
  booklet::TimeParts timeParts() const;
  void setTime(bool final);
  // Puts the texts into the grid, keeping its current cell and selection.
  void showTexts(const booklet::GridTexts& texts);
  void setBusy(bool busy);
  QVector<booklet::PlannedTimeRow> currentTimes() const;

  QVector<heats::HeatRow> heatRows_;
  QVector<booklet::PlannedTimeRow> timesAtOpen_;
};

// Asked in the main window's shutdown: times changed in the booklet window
// since it opened are stored (Yes), dropped (No) or keep the program open
// (Cancel, or a store that failed). Without `ask`, nobody to ask: stored as
// Yes stores them. True when the program may end.
bool settleBookletBeforeExit(bool ask = true);

}  // namespace chair
