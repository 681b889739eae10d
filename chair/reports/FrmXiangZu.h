#pragma once
// Entries by event and group: counted when the window loads (hidden, at
// program start), with the names behind one cell on request.
#include <QVector>
#include <QWidget>

#include "chair/entries/entry_rows.h"

class QLabel;
class QPushButton;

namespace chair {

class ReportGrid;

class FrmXiangZu : public QWidget {
  Q_OBJECT
 public:
  FrmXiangZu();
  ~FrmXiangZu() override;

  void Form_Load();
  void Form_Resize();
  void CmdView_Click();
  void CmdClear_Click();
  void CmdEXCEL_Click();

  ReportGrid* MSGd1;
  QLabel* Label1;
  QPushButton* CmdView;
  QPushButton* CmdEXCEL;
  QPushButton* CmdClear;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QVector<entries::EntryRow> rows_;  // as read at load
};

}  // namespace chair
