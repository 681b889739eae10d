#pragma once
// The certificate window: a fixed sketch of a certificate, the wording the
// operator may change and the print font; its button writes one certificate
// sheet for every athlete of a chosen place.
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace chair {

class FrmJiangZhang : public QWidget {
  Q_OBJECT
 public:
  FrmJiangZhang();
  void Form_Load();

  void Cmd1_Click();
  // Sizes the font box to show the name typed in it whole.
  void fitFontBox();
  void Command2_Click();

  QLineEdit* Text1 = nullptr;
  QLineEdit* Text2 = nullptr;
  QLineEdit* Text3 = nullptr;
  QLineEdit* Text4 = nullptr;
  QLineEdit* Text5 = nullptr;
  QGroupBox* Frame1 = nullptr;
  QComboBox* CmbFont = nullptr;
  QPushButton* Cmd1 = nullptr;
  QPushButton* Command2 = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace chair
