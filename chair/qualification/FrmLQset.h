#pragma once
// The next-round heat builder: the qualifiers marked in the round summary
// window become the heats of the next round in 后续进程, in heats of the
// chosen size and the chosen lane order, numbered on from a start number.
#include <QWidget>

#include "chair/heats/heat_rows.h"
#include "chair/qualification/next_round.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace chair {

class FrmLQset : public QWidget {
  Q_OBJECT
 public:
  FrmLQset();
  ~FrmLQset() override;

  void Form_Load();
  void Command1_Click();
  void Command2_Click();

  // The lane order of the checked option.
  qualification::LaneOrder laneOrder() const;

  // The random lane order's numbers; unset, each run seeds a generator of
  // its own.
  heats::RandomSource random;

  QLabel* Label1;
  QLabel* Label4;
  QLabel* Label2;
  QComboBox* Combo1;
  QLabel* Label5;
  QLabel* Label3;
  QLineEdit* Text1;
  QLabel* Label6;
  QComboBox* Combo2;
  QGroupBox* Frame1;
  QRadioButton* Option1;
  QRadioButton* Option2;
  QRadioButton* Option3;
  QPushButton* Command1;
  QPushButton* Command2;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace chair
