#pragma once
// The scoring rules window over 计分值表: the points string of every event and
// group, filled from presets into the rows the user selects, and the
// confirmation that builds the run's score table.
#include <QWidget>

#include "platform/db/recordset.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace db {
class RecordsetModel;
}

namespace chair {

class FrmJFset : public QWidget {
  Q_OBJECT
 public:
  FrmJFset();
  ~FrmJFset() override;

  void Form_Load();
  void Form_MouseMove();
  void Command1_Click();
  void Command2_Click();
  void Command3_Click();
  void CmdDelAll_Click();
  void Command4_Click();
  void Command5_Click();
  void Command6_Click();
  void Command7_Click();

  QLabel* Label1;
  QTableView* DGDjf;
  QComboBox* Combo1;
  QPushButton* Command2;
  QPushButton* Command3;
  QPushButton* CmdDelAll;
  QPushButton* Command1;
  QComboBox* CmbXiang;
  QComboBox* CmbZu;
  QPushButton* Command6;
  QPushButton* Command7;
  QPushButton* Command4;
  QPushButton* Command5;
  db::Recordset AdcJF;
  db::RecordsetModel* model = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void bind();
  void showRowsSorted();
  bool storeOpenEdit();
  void writeFailed(const QString& error);
};

}  // namespace chair
