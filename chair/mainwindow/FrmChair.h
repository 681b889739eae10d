#pragma once
// The chair's main window: the statistics table 比赛进程 at the top, the lane
// panel in the middle, the message panel at the foot, and the menus that open
// every other window. Its load prepares the program's working state; closing
// it ends the program.
#include <QList>
#include <QMainWindow>

#include <array>
#include <optional>

#include "chair/mainwindow/lane_panel.h"
#include "common/place_rule.h"
#include "platform/db/recordset.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QTableView;

namespace common {
class MessagePanel;
}

namespace db {
class RecordsetModel;
}

namespace common {
class DataControlBar;
}

namespace chair {

using common::DataControlBar;

class FrmChair : public QMainWindow {
  Q_OBJECT
 public:
  FrmChair();
  ~FrmChair() override;

  void Form_Load();
  void Form_Resize();
  void Form_Unload();
  // False when the load could not open the meet's tables; the program then ends.
  bool loadSucceeded() const { return loadOk_; }

  // ---- statistics table ----
  db::Recordset AdcM;
  db::RecordsetModel* AdcMModel = nullptr;
  DataControlBar* AdcMBar;
  QTableView* DGdm;

  // ---- the grid band's buttons and the lane panel (FrmChair_intake.cpp) ----
  QPushButton *CmdPaixu, *CmdXiao, *CmdAdd, *CmdDel, *CmdDao, *CmdView, *Command7;
  QLabel *LabDaoCaption, *LabNameCaption, *LabUnitCaption, *LabNumbCaption, *LabScodeCaption,
      *LabSortCaption;
  QLabel* LabDao[8];
  QLineEdit* TexName[8];
  QLineEdit* TexUnit[8];
  QLineEdit* TexNumb[8];
  QLineEdit* TexScode[8];
  QLineEdit* TexSort[8];
  QLabel* LabXz;
  QLineEdit* TexXz;
  QLabel* LabXiang;
  QLineEdit* TexXiang;
  QComboBox* CmbXiang;
  QLabel* LabZu;
  QLineEdit* TexZu;
  QComboBox* CmbZu;
  QLabel* LabProp;
  QComboBox* CmbProp;
  QPushButton* CmdPass;
  QPushButton* Command6;

  // The panel's boxes as texts, and back.
  LanePanel lanePanel() const;
  void setLanePanel(const LanePanel& panel);
  // The bib lookups in the entries (FrmApply.Adodc1).
  QString spIDtoUnit(const QString& ID);
  QString spIDtoName(const QString& ID);

  void CmbXiang_Click();
  void CmbZu_Click();
  void CmdView_Click();
  void Command6_Click();
  void CmdPass_Click();
  // A result typed into lane k's box (not one set by a load or a read).
  void TexScode_Change(int k);
  // The event typed into its box, or picked from its list.
  void TexXiang_Change();
  // Which results of a heat of `event` place first, by the events table as
  // the events window holds it now; nullopt, with the stop in *stop, when its
  // capacity is no number.
  std::optional<common::PlaceOrder> placeOrder(const QString& event, QString* stop = nullptr,
                                               const QString& consequence = {});

  // ---- statistics-table commands (FrmChair_table.cpp) ----
  void CmdDel_Click();
  void CmdPaixu_Click();
  void CmdXiao_Click();
  void DGdm_DblClick();
  // Receives the character code of a typed key and may replace it.
  void DGdm_KeyPress(int& KeyAscii);
  void mnuMToid_Click();
  void CmdAdd_Click();
  void CmdDao_Click();
  void Command7_Click();
  // Checks the statistics table's current row against itself and the entries.
  void checkOne();

  bool editAllow = false;

  // ---- message panel (placed in FrmChair_message_panel.cpp) ----
  common::MessagePanel* msgPanel;
  // Beside the panel: the chair's own station texts and the shown-only
  // option buttons.
  QPushButton *Command9, *CmdPas;
  QRadioButton *optAscii, *optUnicode;
  void Command9_Click();
  void CmdPas_Click();

  // ---- menus, in menu order ----
  QMenu* MNUFILE;
  QAction *mnuIN, *mnubm, *mnuNetBM, *mnudzbm, *mnuNet, *MNUOUT, *mnuspace, *MNUEXIT;
  QMenu* mnuInput;
  QAction *mnuUnit, *mnuspace1, *mnuXiang, *mnuspace2, *mnuZU, *mnuspace5, *mnuJF, *mnuSpace4,
      *mnuHisJL, *mnuus, *mnuApply;
  QMenu* mnuEdit;
  QAction* mnuCount;
  QMenu* MNUTJ;
  QAction *mnuJX, *mnusss, *mnuFZ, *mnuRs, *mnuUZ, *mnuline, *mnuRsUnit;
  QAction *mnus10, *mnuSaici, *mnuss, *mnuBrush;
  QMenu* mnuShuru;
  QAction *mnuZhiXuCe, *mnuloo;
  QMenu* mnuBank;
  QAction *mnuTou, *mnuYuan, *mnuGao;
  QAction *mnuBline1, *mnubmb, *mnuYDY, *mnujsj, *mnus1, *mnuSC, *mnuSPace3, *mnuBaoming, *mnuS2,
      *mnuJLtj, *mnus4, *mnuZF;
  QMenu* mnuReport;
  QAction* mnuJSfen;
  QAction* mnuAward;
  QMenu* mnuX;
  QAction *mnuX1, *mnuX2, *mnul, *mnuX4, *mnuX3;
  QMenu* mnuK;
  QAction *mnuKSel, *mnuKAll;
  QMenu* mnuLock;
  QAction *mnuLockTable, *mnuUnlock;
  QAction* mnuMerge;
  QAction* mnuHelp;
  // The statistics grid's pop-up menu; never in the menu bar.
  QMenu* mnuChange;
  QAction* mnuMToid;

  // ---- menu handlers ----
  void mnuIN_Click();
  void mnuNetBM_Click();
  void mnudzbm_Click();
  void MNUOUT_Click();
  void MNUEXIT_Click();
  void mnuUnit_Click();
  void mnuXiang_Click();
  void mnuZU_Click();
  void mnuJF_Click();
  void mnuHisJL_Click();
  void mnuApply_Click();
  void mnuCount_Click();
  void mnuJX_Click();
  void mnuFZ_Click();
  void mnuRs_Click();
  void mnuUZ_Click();
  void mnuRsUnit_Click();
  void mnuSaici_Click();
  void mnuBrush_Click();
  void mnuZhiXuCe_Click();
  void mnuTou_Click();
  void mnuYuan_Click();
  void mnuGao_Click();
  void mnubmb_Click();
  void mnuYDY_Click();
  void mnujsj_Click();
  void mnuSC_Click();
  void mnuBaoming_Click();
  void mnuJLtj_Click();
  void mnuZF_Click();
  void mnuJSfen_Click();
  void mnuAward_Click();
  void mnuX1_Click();
  void mnuX2_Click();
  void mnuX4_Click();
  void mnuX3_Click();
  void mnuKSel_Click();
  void mnuKAll_Click();
  void mnuLockTable_Click();
  void mnuUnlock_Click();
  void mnuMerge_Click();
  void mnuHelp_Click();

  // The menu items whose commands are in place; every other item is shown
  // greyed.
  QList<QAction*> workingMenus() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildMenus();
  void buildIntake(QWidget* central);
  void connectTableTools();
  void buildMessagePanel(QWidget* body);
  void messagePanelLoad();
  void enableMenus();
  void fail(const QString& detail);
  bool loadOk_ = true;
  bool unloading_ = false;
  QString lastCheckInListFile_;  // the save dialog offers the name chosen last
  QString placedEvent_;          // the event whose order the shown places follow
  void placeLanes();
};

// What 退出 settles before the chair ends, in its order: entries typed in
// 报名 and not written, then times changed in the booklet window. With
// `ask`, asks as 退出 does and gives false at the first answer that keeps
// the program (取消, or a write that failed). Without, nobody to ask: both
// are written as 是 writes them (a write that fails says so on the error
// output, and the other is written all the same).
bool settleBeforeExit(bool ask);

}  // namespace chair
