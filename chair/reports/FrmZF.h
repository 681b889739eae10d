#pragma once
// The team totals window: sums every unit's points by group and event into
// its grid on request, and writes that grid as a workbook or a web page. It
// lives hidden for the program's run, so the grid keeps its last build.
#include <QWidget>

class QLabel;
class QPushButton;

namespace chair {

class ReportGrid;

class FrmZF : public QWidget {
  Q_OBJECT
 public:
  FrmZF();
  ~FrmZF() override;

  void Form_Load();
  void Form_Resize();
  void CmdZF_Click();
  void CmdPrint_Click();
  void CmdWeb_Click();
  void CmdClear_Click();
  void CmdClose_Click();

  ReportGrid* MSgdZF;
  QLabel* Label1;
  QPushButton* CmdZF;
  QPushButton* CmdPrint;
  QPushButton* CmdWeb;
  QPushButton* CmdClear;
  QPushButton* CmdClose;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Refuses, with the notice, an export before any build in this run.
  bool builtOrTold();
  QList<QPushButton*> buttons() const;

  bool built_ = false;
};

}  // namespace chair
