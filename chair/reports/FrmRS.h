#pragma once
// Entries by unit and event: reads the entries once when it loads, counts
// them into its cross-table on request.
#include <QVector>
#include <QWidget>

#include "chair/entries/entry_rows.h"
#include "chair/reports/entry_counts.h"

class QLabel;
class QPushButton;

namespace chair {

class ReportGrid;

class FrmRS : public QWidget {
  Q_OBJECT
 public:
  FrmRS();
  ~FrmRS() override;

  void Form_Load();
  void Form_Resize();
  void Cmdtj_Click();
  void CmdEXCEL_Click();

  ReportGrid* MSGd1;
  QLabel* Label1;
  QPushButton* Cmdtj;
  QPushButton* CmdEXCEL;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QVector<entries::EntryRow> rows_;  // as read at load
  reports::CrossShape shape_;
  bool laidOut_ = false;
};

}  // namespace chair
