#pragma once
// The check-in desk's one main window: the heat being called in eight lanes,
// the heat table in a grid with its buttons, and the message panel through
// which heat lists come from the chair and go on to the field.
#include <QWidget>

#include "platform/db/recordset.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace common {
class DataControlBar;
class MessagePanel;
}
namespace db {
class RecordsetModel;
}

namespace check {

class FrmEntry : public QWidget {
  Q_OBJECT
 public:
  FrmEntry();
  ~FrmEntry() override;

  // Opens the heat table and binds the window; false (after telling the
  // user) when dbCheck.db or its table cannot be opened.
  bool Form_Load();
  void Form_Resize();

  // ---- the current heat, lanes 1 to 8 at 0 to 7 ----
  QLabel *Label3, *Label5, *Label7, *Label6, *Label8, *Label10, *Label9, *Label4;
  QLabel* LabDao[8];
  QLineEdit* TexName[8];
  QLineEdit* TexUnit[8];
  QLineEdit* TexNumb[8];
  QLineEdit *TexZu, *TexXiang, *TexLei, *TexXz;
  // Separators at 0, 3, 4 and 5 (the others are not on this window).
  QFrame* Line1[6] = {};
  QFrame* Line2[6] = {};

  // ---- the heat table ----
  db::Recordset AdcM;
  db::RecordsetModel* AdcMModel = nullptr;
  common::DataControlBar* AdcMBar;
  QTableView* DGdm;
  QPushButton *CmdDaoru, *CmdDel, *Command8, *CmdPass, *Command3;

  // ---- the message panel, and beside it the heat list reader ----
  common::MessagePanel* msgPanel;
  QPushButton* Command6;

  // ---- handlers ----
  void CmdDaoru_Click();
  void CmdDel_Click();
  void Command8_Click();
  void CmdPass_Click();
  void Command3_Click();
  void Command6_Click();
  void Label4_DblClick();

  // The bib lookups over the heat table, in the grid's order.
  QString IDtoName(const QString& bib) const;
  QString IDtoUnit(const QString& bib) const;

  // Writes an edit still pending in the lane boxes; false (after telling the
  // user) when the database refuses it.
  bool writePendingEdit();
  // What 关  闭 does once the edit is written: every window unloaded and the
  // program ended; nothing while a box stands or a window sends or imports.
  void closeProgram();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildHeat();
  void buildTable();
  void buildPanel();
  void bindBox(QLineEdit* box, int column);
  void showCurrentRow();
  void placeRules();

  bool closing_ = false;
};

}  // namespace check
