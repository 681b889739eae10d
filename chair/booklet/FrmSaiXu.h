#pragma once
// The schedule progress view: every event and group with what was planned
// for it (heats and athletes, or entries) and whether its final stands in the
// statistics table, in colour.
#include <QWidget>

class QGroupBox;
class QLabel;
class QPushButton;

namespace chair {

class ReportGrid;

class FrmSaiXu : public QWidget {
  Q_OBJECT
 public:
  FrmSaiXu();
  ~FrmSaiXu() override;

  void Form_Load();
  void Form_Resize();
  void Command2_Click();
  void Command3_Click();

  QGroupBox* Frame2;
  ReportGrid* MSgd1;
  QPushButton* Command2;
  QPushButton* Command3;
  QLabel* Label3;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void setBusy(bool busy);
};

}  // namespace chair
