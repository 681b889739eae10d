#pragma once
// The new records and medals window: the left pane lists, per standing
// record, the athlete who broke it; the right pane tallies every unit's
// medals by group and event. Both are computed on request and only read the
// database.
#include <QWidget>

class QGroupBox;
class QPushButton;

namespace chair {

class ReportGrid;

class FrmPJL : public QWidget {
  Q_OBJECT
 public:
  FrmPJL();
  ~FrmPJL() override;

  void Form_Load();
  void CmdJL_Click();
  void Command2_Click();
  void Cmdtj_Click();
  void Cmdexl_Click();

  QGroupBox* Frame1;
  ReportGrid* MSGdPJL;
  QPushButton* CmdJL;
  QPushButton* Command2;
  QGroupBox* Frame2;
  ReportGrid* MSGdJP;
  QPushButton* Cmdtj;
  QPushButton* Cmdexl;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QList<QPushButton*> buttons() const;
};

}  // namespace chair
