#pragma once
// The entries window over 运动员. Its data control Adodc1 is the chair's one
// working copy of the entries: every window that adds, changes or deletes
// entries does so through it, and the changes stay pending until a batch
// write (刷新, 确认并关闭, or a writing step of the results window) sends them
// to the database in one transaction. The window lives for the whole run:
// the main window loads it hidden at start and its closing command hides it.
#include <QMainWindow>
#include <QString>

#include "platform/db/recordset.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;

namespace db {
class RecordsetModel;
}

namespace chair::entries {
struct CheckPlan;
enum class CatalogueField;
}

namespace common {
class DataControlBar;
}

namespace chair {

using common::DataControlBar;

class FrmApply : public QMainWindow {
  Q_OBJECT
 public:
  FrmApply();
  ~FrmApply() override;

  void Form_Load();
  void Form_Resize();

  // ---- lookups other windows use; each leaves the searched recordset on
  // the row found, or past its last row ----
  // The trimmed 单位 of the first entry with this bib; "" when none.
  QString IDToUnit(const QString& strID);
  // The trimmed ID of the first entry of this name; "0" when none.
  QString NameToID(const QString& strName);
  // The 代号 of the unit of this name in the unit table; "0" when none.
  QString uDaiHao(const QString& Unit);

  // Fills the sex, unit, group and event pick lists from the unit table and
  // the catalogue, and the unit catalogue from the unit list.
  void fillPickLists();
  // Columns 6 to the last (the result fields) get zero width.
  void hideResultColumns();
  // Shows the number of rows beside "人次".
  void showRowCount();

  // ---- data ----
  db::Recordset Adodc1;
  db::RecordsetModel* model = nullptr;

  // ---- controls ----
  QTableView* DataGrid1;
  QComboBox* CmbSex;
  QComboBox* CmbUnit;
  QComboBox* CmbZu;
  QComboBox* CmbXiang;
  QLineEdit* Text1;
  DataControlBar* Adodc1Bar;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;

  // ---- menus, in menu order ----
  QAction* mnuAdd;
  QMenu* mnudel;
  QAction *mnudelAll, *mnudelPart;
  QMenu* mnuOU;
  QAction *mnuOUT, *mnuBMB;
  QAction* mnuM;
  QAction* mnuHAO;
  QMenu* mnuCheck;
  QAction* mnuRS;
  QMenu* mnuSame;
  QAction *mnuChkFZ, *mnuChkN, *mnuXMsort, *mnuOldSort;
  QAction *mnuChkUnit, *mnuChkXiang, *mnuChkZu, *mnuChkID, *mnuId;
  QMenu* mnuLook;
  QAction *mnuLookName, *mnuLookID;
  QMenu* mnuX;
  QAction *mnuUZX, *mnuXZU, *mnuZXU, *mnuBYID, *mnuXmX, *mnuOX;
  QMenu* mnuQN;
  QAction *mnuAddZiXiang, *mnuCutZiXiang;
  QAction* mnuReset;
  QAction* mnuExit;

  // ---- handlers ----
  void DataGrid1_DblClick();
  // A pick list losing the focus: its text goes into the grid's current cell.
  void CmbSex_Validate();
  void CmbUnit_Validate();
  void CmbZu_Validate();
  void CmbXiang_Validate();

  void mnuAdd_Click();
  void mnudelAll_Click();
  void mnudelPart_Click();
  void mnuOUT_Click();
  void mnuBMB_Click();
  void mnuHAO_Click();
  void mnuRS_Click();
  void mnuChkFZ_Click();
  void mnuChkN_Click();
  void mnuXMsort_Click();
  void mnuOldSort_Click();
  void mnuChkUnit_Click();
  void mnuChkXiang_Click();
  void mnuChkZu_Click();
  void mnuChkID_Click();
  void mnuId_Click();
  void mnuLookName_Click();
  void mnuLookID_Click();
  void mnuUZX_Click();
  void mnuXZU_Click();
  void mnuZXU_Click();
  void mnuBYID_Click();
  void mnuXmX_Click();
  void mnuOX_Click();
  void mnuAddZiXiang_Click();
  void mnuCutZiXiang_Click();
  // Writes the pending changes; false (changes kept, user told) when the
  // write failed.
  bool mnuReset_Click();
  void mnuExit_Click();

  // Asks whether to write pending changes (Yes writes, No drops them,
  // Cancel keeps them). False when the caller must not go on: Cancel, or a
  // write that failed. Without `ask`, writes them as Yes does.
  bool settlePendingChanges(bool ask = true);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildMenus();
  void commitPickList(QComboBox* box);
  // Open pick lists and grid editors hand their text to the working copy.
  void commitOpenEdits();
  void sortBy(const QString& text);
  void find(const QString& prompt, const QString& field);
  void check(const entries::CheckPlan& plan);
  void checkCatalogue(entries::CatalogueField field);
  QComboBox* openPick_ = nullptr;
};

// Before the program ends: when the entries window holds changes not yet
// written, asks "报名表尚有未保存的修改，现在保存吗？" (without `ask`, nobody
// to ask: writes them as 是 does). False when the program must stay open
// (Cancel, or the write failed).
bool settleEntriesBeforeExit(bool ask = true);

}  // namespace chair
