#pragma once
// The entry-limit window: the limits are typed in each time and the entries
// of the entries window's working copy are checked against them; nothing is
// stored. A complete check closes the window.
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabBar;

namespace chair {

class FrmBmCheck : public QWidget {
  Q_OBJECT
 public:
  FrmBmCheck();
  ~FrmBmCheck() override;

  void Form_Load();
  void TabStrip1_Click();
  void CmdSexCheck_Click();
  void CmdRsCheck_Click();
  void CmdQnCheck_Click();

  QTabBar* TabStrip1;
  QGroupBox* Frame1;
  QLabel* Label1;
  QLineEdit* Text2;
  QPushButton* CmdSexCheck;
  QLabel* Label4;
  QGroupBox* Frame2;
  QLabel* Label2;
  QLineEdit* Text1;
  QPushButton* CmdRsCheck;
  QGroupBox* Frame3;
  QLabel* Label3;
  QRadioButton* Option1;
  QRadioButton* Option2;
  QPushButton* CmdQnCheck;
  QLabel* Label5;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void showFrame(int index);
  void finish();
};

}  // namespace chair
