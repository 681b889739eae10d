#pragma once
// Athletes by unit and group: the entries read once at load, counted as
// distinct names (relays left out) on request.
#include <QVector>
#include <QWidget>

#include "chair/entries/entry_rows.h"
#include "chair/reports/entry_counts.h"

class QLabel;
class QPushButton;

namespace chair {

class ReportGrid;

class FrmRsUnit : public QWidget {
  Q_OBJECT
 public:
  FrmRsUnit();
  ~FrmRsUnit() override;

  void Form_Load();
  void Cmdtj_Click();
  void Cmd0_Click();
  void CmdEXCEL_Click();

  ReportGrid* MSGd1;
  QLabel* Label1;
  QPushButton* Cmd0;
  QPushButton* Cmdtj;
  QPushButton* CmdEXCEL;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QVector<entries::EntryRow> rows_;  // as read at load
  reports::CrossShape shape_;
  bool laidOut_ = false;
};

}  // namespace chair
