#pragma once
// Entries by unit and group: each count reads the entries afresh.
#include <QWidget>

class QLabel;
class QPushButton;

namespace chair {

class ReportGrid;

class FrmUZ : public QWidget {
  Q_OBJECT
 public:
  FrmUZ();
  ~FrmUZ() override;

  void Form_Load();
  void CmdTongJi_Click();
  void CmdEXCEL_Click();

  ReportGrid* MSGd1;
  QLabel* Label1;
  QPushButton* CmdTongJi;
  QPushButton* CmdEXCEL;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace chair
