#pragma once
// The events window: the meet's events in a grid over 项目, the standard
// event names to copy from, the combined-event notes, and the confirmation
// that rebuilds the event catalogue.
#include <QWidget>

#include "platform/db/recordset.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTableView;

namespace db {
class RecordsetModel;
}

namespace chair {

class FrmXiang : public QWidget {
  Q_OBJECT
 public:
  FrmXiang();
  ~FrmXiang() override;

  void Form_Load();
  void CmdAdd_Click();
  void CmdIns_Click();
  void CmdBz_Click();
  void CmdDel_Click();
  void CmdOK_Click();
  void Command1_Click();

  // 1-based position of `strjx` in "一二三四五六七八九十", 0 when absent.
  static int xiangS(const QString& strjx);

  QLabel* Label1;
  QListWidget* LstXiang;
  QPushButton* CmdIns;
  QPushButton* CmdBz;
  QLabel* LblXiang;
  QTableView* DataGrid1;
  QPushButton* CmdAdd;
  QPushButton* CmdDel;
  QPushButton* CmdOK;
  QPushButton* Command1;
  db::Recordset Adodc1;
  db::RecordsetModel* model = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void fillEventCodes();
  QString chosenName() const;
};

}  // namespace chair
