/*
 * Lets the operator see and replace the timing coefficient kept in rv().corrFactor. The
 * constructor only builds and wires the controls; Form_Load has to run after it to put the current
 * value in both boxes. On 确定, Command1_Click hands both texts to takenCoefficient and changes the
 * shared value only if a number comes back.
 */
#include "reravi/FrmQchk.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/plain_number.h"
#include "common/window_util.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"
#include "reravi/reravi_module.h"

namespace reravi {

using common::control;

// Never the exponent form: 确定 reads Text1 back as a plain decimal, and a
// coefficient below 0.0001 (4E-05) would not read.
QString coefficientText(float corrFactor) { return basic::PlainDecimal(corrFactor, 7); }

std::optional<float> takenCoefficient(const QString& text1, const QString& text2) {
  // A second value that is no number is refused, never passed over for the
  // first: the operator typed a coefficient and would believe it set.
  const QString second = basic::Trim(text2);
  std::optional<double> value = common::readPlainNumber(second);
  if (!second.isEmpty() && !value) return std::nullopt;
  // Text2 is tested for emptiness first, and unreadable text has already returned, so *value is
  // read only when it holds a number. "0.0032" with "0.0040" gives 0.004; "0.0032" with "0" falls
  // back to 0.0032.
  if (second.isEmpty() || *value == 0) value = common::readPlainNumber(text1);
  // This covers an unreadable Text1 and a negative number from either box. Zero passes, so "0" in
  // both boxes sets 0, which Calibration::close answers with its notice instead of a coefficient.
  if (!value || *value < 0) return std::nullopt;
  return float(*value);
}

FrmQchk::FrmQchk(QLabel* label15) : label15_(label15) {
  setObjectName(QStringLiteral("FrmQchk"));
  setWindowTitle(QStringLiteral("校正系数的加权输入"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  Label1 = control<QLabel>(this, "Label1", {120, 240, 4215, 615},
                           QStringLiteral("可以通过多次普通校正，将每次获得的校正系数求和取平均值再输入到下面加权校正系数栏内："));
  Label1->setWordWrap(true);
  Label2 = control<QLabel>(this, "Label2", {360, 1320, 1455, 255}, QStringLiteral("最近校正系数："));
  Text1 = control<QLineEdit>(this, "Text1", {1800, 1200, 1815, 375});
  Label3 = control<QLabel>(this, "Label3", {360, 1800, 1335, 375}, QStringLiteral("加权校正系数："));
  Text2 = control<QLineEdit>(this, "Text2", {1800, 1680, 1815, 375});
  Command1 = control<QPushButton>(this, "Command1", {1200, 2520, 975, 375}, QStringLiteral("确  定"));
  Command2 = control<QPushButton>(this, "Command2", {2400, 2520, 975, 375}, QStringLiteral("取  消"));
  Command1->setAutoDefault(false);
  Command2->setAutoDefault(false);
  setTabOrder(Text1, Text2);
  setTabOrder(Text2, Command1);
  setTabOrder(Command1, Command2);
  resize(common::tw(4680), common::tw(3195));
  // Text1 has no key filter; what is typed there is checked only by takenCoefficient.
  Text2->installEventFilter(this);
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

// Both boxes start equal and a nonzero Text2 wins, so a new value in Text1 counts only once Text2
// is emptied or set to zero.
void FrmQchk::Form_Load() {
  common::centreOnScreen(this);
  const QString t = coefficientText(rv().corrFactor);
  Text1->setText(t);
  Text2->setText(t);
}

void FrmQchk::Text2_KeyPress(int& KeyAscii) {
  if (KeyAscii == 8 || KeyAscii == 13 || KeyAscii == 46 || (KeyAscii >= 48 && KeyAscii <= 57)) return;
  ui::prompter().message(QStringLiteral("不能在栏输入非法字符，只能输入数字和小数点。"));
  // 13 is the mark by which eventFilter knows the key was refused.
  KeyAscii = 13;
}

bool FrmQchk::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Text2 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Backspace and Enter carry codes below 32 and go straight to the line edit. A 13 after the
    // call can therefore only mean a refusal, and returning true then keeps the character out of
    // the box.
    if (text.size() == 1 && text[0].unicode() >= 32) {
      int code = text[0].unicode();
      Text2_KeyPress(code);
      if (code == 13) return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void FrmQchk::Command1_Click() {
  const std::optional<float> value = takenCoefficient(Text1->text(), Text2->text());
  if (!value) {
    ui::prompter().message(QStringLiteral("校正系数必须是不小于零的数字，请重新输入！\n只填数字和小数点，如0.0032。"));
    return;
  }
  rv().corrFactor = *value;
  // Formatted from the stored float, so the message and the label show the value in force, not the
  // typed text.
  const QString t = coefficientText(*value);
  ui::prompter().message(t, ui::MessageKind::Plain, QStringLiteral("当前校正系数"));
  if (label15_) label15_->setText(QStringLiteral("当前计时校正系数：") + t);
  close();
}

void FrmQchk::Command2_Click() { close(); }

}  // namespace reravi
