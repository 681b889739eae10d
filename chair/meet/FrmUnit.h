#pragma once
// The units window: the participating units over 单位 with their two-digit
// codes and entry passwords, and the confirmation that cleans the names,
// gives every unit without one a password and rebuilds the unit catalogue.
#include <QWidget>

#include "platform/db/recordset.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace db {
class RecordsetModel;
}

namespace common {
class DataControlBar;
}

namespace chair {

using common::DataControlBar;

class FrmUnit : public QWidget {
  Q_OBJECT
 public:
  FrmUnit();
  ~FrmUnit() override;

  void Form_Load();
  void Form_Resize();
  void CmdAdd_Click();
  void CmdDel_Click();
  void CmdOK_Click();
  void CmdDown_Click();
  void CmdUP_Click();
  void CmdEXCEL_Click();
  void Cmdshow_Click();
  void CmdHide_Click();
  void CmdMMbiao_Click();

  QLabel* Label1;
  QLineEdit* TxtName;
  QLabel* Label2;
  QLineEdit* TxtDH;
  QPushButton* CmdAdd;
  QTableView* DataGrid1;
  DataControlBar* Adodc1Bar;
  QPushButton* CmdDel;
  QPushButton* CmdOK;
  QPushButton* CmdDown;
  QPushButton* CmdUP;
  QPushButton* CmdEXCEL;
  QPushButton* Cmdshow;
  QPushButton* CmdHide;
  QPushButton* CmdMMbiao;
  db::Recordset Adodc1;
  db::RecordsetModel* model = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void moveUnit(int direction);
  void setOtherColumnsWidth(int twips);
};

}  // namespace chair
