#pragma once
// The heat rules window: the heat capacity of every event is confirmed or
// typed in a grid over 项目, then the first-round heats of every event and
// group are composed from the entries into 预备进程.
#include <QWidget>

#include "platform/db/recordset.h"

class QLabel;
class QPushButton;
class QTableView;

namespace db {
class RecordsetModel;
}

namespace chair {

class FrmBP : public QWidget {
  Q_OBJECT
 public:
  FrmBP();
  ~FrmBP() override;

  void Form_Load();
  void CmdBP0_Click();
  void Command3_Click();

  QLabel* Label1;
  QLabel* Label3;
  QLabel* Label2;
  QLabel* Label4;
  QLabel* Label6;
  QLabel* Label7;
  QTableView* DataGrid1;
  db::Recordset Adodc1;
  db::RecordsetModel* model = nullptr;
  QPushButton* CmdBP0;
  QPushButton* Command3;

 protected:
  // The window has no close box; it closes by its own buttons only.
  void closeEvent(QCloseEvent* event) override;

 private:
  void setBusy(bool busy);
};

}  // namespace chair
