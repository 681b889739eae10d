#pragma once
// The weighted correction coefficient: the operator types the average of
// several ordinary calibrations.
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace reravi {

// The coefficient as this window writes it: a plain decimal of up to seven
// significant digits, no leading blank, no exponent, a "0" before a leading
// decimal point (0.0032, 0.0000012).
QString coefficientText(float corrFactor);

// The coefficient 确定 takes: Text2 unless it is empty or zero, else Text1.
// nullopt when Text2 is neither empty nor a plain number, or when the taken
// text is not a plain number of zero or more.
std::optional<float> takenCoefficient(const QString& text1, const QString& text2);

class FrmQchk : public QWidget {
  Q_OBJECT
 public:
  // `label15` is the main window's coefficient label, updated by 确定.
  explicit FrmQchk(QLabel* label15 = nullptr);

  void Form_Load();
  // Replaces a key that is no digit, point, Backspace or Enter by Enter.
  void Text2_KeyPress(int& KeyAscii);
  void Command1_Click();
  void Command2_Click();

  QLabel *Label1, *Label2, *Label3;
  QLineEdit *Text1, *Text2;
  QPushButton *Command1, *Command2;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* label15_;
};

}  // namespace reravi
