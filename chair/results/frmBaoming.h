#pragma once
// The athletes' results window: a second view on the entries' working copy
// (FrmApply.Adodc1) with every result field, its sorts, finding by name,
// clearing and storing the results, the exports, and the five results steps
// along its foot. It lives for the whole run; closing only hides it.
#include <QList>
#include <functional>
#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;

namespace db {
class Recordset;
class RecordsetModel;
}

namespace chair {

namespace results {
struct StepContext;
}

class frmBaoming : public QMainWindow {
  Q_OBJECT
 public:
  frmBaoming();
  ~frmBaoming() override;

  void Form_Load();
  void Form_Resize();
  // Column widths of the load and of "恢复原序".
  void setColumnWidths();

  QTableView* DataGrid1;
  QLabel* labrs;
  QLabel* Label6;
  QPushButton* CmdQN;
  QPushButton* CmdWriteScode;
  QPushButton* CmdWrite;
  QPushButton* Command1;
  QPushButton* CmdZF;
  db::RecordsetModel* model = nullptr;

  QMenu* mnuArg;
  QAction *mnuAXiang, *mnuXZU, *mnuAZu, *mnuZXU, *mnuAUnit, *mnuUZX, *mnuAName, *mnuXmX, *mnuASex, *mnuAID,
      *mnuAScode, *mnuStore;
  QAction* mnuLook;
  QMenu* mnuOut;
  QAction *mnuBig, *mnuFzu, *mnuXmu, *mnuDanwei;
  QAction* mnuClear;
  QAction* mnuReset;
  QAction* mnuHelp;
  QAction* mnuExit;

  void mnuAXiang_Click();
  void mnuXZU_Click();
  void mnuAZu_Click();
  void mnuZXU_Click();
  void mnuAUnit_Click();
  void mnuUZX_Click();
  void mnuAName_Click();
  void mnuXmX_Click();
  void mnuASex_Click();
  void mnuAID_Click();
  void mnuAScode_Click();
  void mnuStore_Click();
  void mnuLook_Click();
  void mnuBig_Click();
  void mnuFzu_Click();
  void mnuXmu_Click();
  void mnuDanwei_Click();
  void mnuClear_Click();
  void mnuReset_Click();
  void mnuHelp_Click();
  void mnuExit_Click();

  // The five results steps.
  void CmdQN_Click();
  void CmdWriteScode_Click();
  void CmdWrite_Click();
  void Command1_Click();
  void CmdZF_Click();

  // "合计人次:" and the current number of rows.
  void showRowCount();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  db::Recordset& entries() const;
  void buildMenus();
  void sortBy(int which);
  bool store();
  void applyWidths(const QList<float>& twips);
  void exportSubset(int which);
  void runResultsStep(const std::function<bool(const results::StepContext&)>& step);
  QList<QPushButton*> steps_;
};

}  // namespace chair
