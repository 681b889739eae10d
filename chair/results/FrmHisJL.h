#pragma once
// The record table window over 历史记录: one row per event and group of the
// catalogue, the record value typed in by the user, tested on confirmation
// and exported with the rows that hold a record.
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

class FrmHisJL : public QWidget {
  Q_OBJECT
 public:
  FrmHisJL();
  ~FrmHisJL() override;

  void Form_Load();
  void CmdReFill_Click();
  void Command1_Click();
  void CmdOK_Click();
  void CmdEXCEL_Click();
  void DataGrid1_DblClick();
  void CmbZu_Validate();

  QLabel* Label1;
  QTableView* DataGrid1;
  DataControlBar* Adodc1Bar;
  QPushButton* CmdReFill;
  QPushButton* Command1;
  QPushButton* CmdOK;
  QPushButton* CmdEXCEL;
  QComboBox* CmbZu;
  QComboBox* CmbXiang;
  db::Recordset Adodc1;
  db::RecordsetModel* model = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void hideKeyColumn();
  void writeFailed(const QString& error);
};

}  // namespace chair
