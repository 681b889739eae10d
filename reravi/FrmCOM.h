#pragma once
// The field's message window "通迅与传输": the SMS device's port, the send and
// receive boxes, the heat lists taken in from the chair or the check-in desk
// ("输入通讯") and the result sheet of a timed heat for the chair ("输出通迅").
// It is loaded at most once (common/forms.h): by its menu in the main window,
// or hidden by the heat table's commands so that messages gather meanwhile.
#include <QMainWindow>

#include "platform/db/recordset.h"
#include "reravi/field_messages.h"

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QStringListModel;

namespace common {
class MessagePanel;
}

namespace reravi {

class FrmAutoTimer;

class FrmCOM : public QMainWindow {
  Q_OBJECT
 public:
  FrmCOM();
  ~FrmCOM() override;

  // The main window whose heat table and timing this window works with.
  static void setTimingWindow(FrmAutoTimer* window);
  static FrmAutoTimer* timingWindow();

  void Form_Load();
  void Form_Resize();
  void Form_Unload();

  // ---- the message panel: port row, receive box, send box ----
  common::MessagePanel* msgPanel;

  // ---- receiving ----
  QPushButton* jlCmdPass;
  QGroupBox* jlFrame1;
  QLineEdit *jlTexXz, *jlTexXiang, *jlTexZu, *jlTexLei;
  QLineEdit* jlTexname[8];
  QLineEdit* jlTexUnit[8];
  QLineEdit* jlTexNumb[8];
  QPushButton *jlCmdAdd, *jlCmdCls;

  QFrame *Line1, *Line2;

  // ---- sending ----
  QGroupBox* Frame2;
  QComboBox* CmbXiaoZu;
  QLineEdit *TexXiang, *TexZu, *TexXx;
  QLineEdit* Texname[8];
  QLineEdit* TexUnit[8];
  QLineEdit* TexNumb[8];
  QLineEdit* TexScode[8];
  QLineEdit* TexSort[8];
  QPushButton *CmdAdd, *CmdPass, *CmdCls;

  QAction *mnuClose, *mnuMIn;

  // The timing window's row when the heat choice was unlocked.
  db::Bookmark savedTimingBookmark = db::kNoBookmark;

  void mnuClose_Click();
  void mnuMIn_Click();

  void jlCmdPass_Click();
  void jlCmdAdd_Click();
  void jlCmdCls_Click();
  QString IDtoName(const QString& bib) const;

  void CmdAdd_Click();
  void CmbXiaoZu_Click();
  void CmdPass_Click();
  void CmdCls_Click();

  // The heat combo refilled with the table's heat numbers (rebuildHeatNoList's hook).
  void refillHeatList(const QStringList& heatNumbers);

  // The boxes of the two frames as values, and back.
  HeatListFrame heatListFrame() const;
  void showHeatListFrame(const HeatListFrame& frame);
  ResultSheetFrame resultSheetFrame() const;
  void showResultSheetFrame(const ResultSheetFrame& frame);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildPanel(QWidget* body);
  void buildHeatListFrame(QWidget* body);
  void buildResultSheetFrame(QWidget* body);
  void placeSeparators();
  // The main window and its heat table (an empty recordset without one).
  FrmAutoTimer* timer() const;
  db::Recordset& heats() const;
  // 停 止 or 存 档 enabled: from the start of a heat until it is saved or cleared.
  bool heatBeingTimed() const;
  // From 预备 on the main window's row is the timed heat's and stays put.
  bool rowPinned() const;

  QStringListModel* heatNumbers_;  // CmbXiaoZu's list
};

}  // namespace reravi
