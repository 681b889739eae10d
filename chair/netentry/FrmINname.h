#pragma once
// The name-pool window over 名单: the athlete names offered to each unit in
// the unit entry client. The pool is filled from a workbook sheet (unit and
// name per row), emptied, and tested against the unit table.
#include <QWidget>

#include "platform/db/recordset.h"

class QLabel;
class QPushButton;
class QTableView;

namespace workbook {
class WorkbookReader;
}

namespace db {
class RecordsetModel;
}

namespace common {
class DataControlBar;
}

namespace chair {

using common::DataControlBar;

class FrmINname : public QWidget {
  Q_OBJECT
 public:
  FrmINname();
  ~FrmINname() override;

  void Form_Load();
  void cmdDel_Click();
  void CMDIN_Click();
  void Command1_Click();

  db::Recordset Adodc1;
  db::RecordsetModel* model = nullptr;
  DataControlBar* Adodc1Bar;
  QTableView* DataGrid1;
  QLabel* Label1;
  QPushButton* cmdDel;
  QPushButton* CMDIN;
  QPushButton* Command1;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void importNamePool(workbook::WorkbookReader& reader);
};

}  // namespace chair
