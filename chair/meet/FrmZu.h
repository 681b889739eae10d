#pragma once
// The groups window: the meet's groups over 分组 in the order of competition,
// moved up and down by exchanging codes, and the confirmation that rebuilds
// the group catalogue.
#include <QWidget>

#include "platform/db/recordset.h"

class QComboBox;
class QLabel;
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

class FrmZu : public QWidget {
  Q_OBJECT
 public:
  FrmZu();
  ~FrmZu() override;

  void Form_Load();
  void CmdAdd_Click();
  void CmdDel_Click();
  void CmdDown_Click();
  void CmdUP_Click();
  void Command1_Click();

  QLabel* Label1;
  QLabel* Label2;
  QComboBox* Combo1;
  QPushButton* CmdAdd;
  QTableView* DataGrid1;
  DataControlBar* Adodc1Bar;
  QPushButton* CmdDown;
  QPushButton* CmdUP;
  QPushButton* CmdDel;
  QPushButton* Command1;
  db::Recordset Adodc1;
  db::RecordsetModel* model = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void moveGroup(int direction);
};

}  // namespace chair
