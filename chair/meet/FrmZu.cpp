/*
 * Edits the table 分组, whose record order is the order of competition, through the recordset
 * Adodc1. Form_Load opens the table, creates the model and copies the stored codes to the shared
 * module state, so it has to run before the handlers. The move buttons change the order by
 * exchanging codes between neighbouring records. The confirmation stores the pending edit, has
 * confirmGroupRows check the codes, and hides the window on Yes.
 */
#include "chair/meet/FrmZu.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QTableView>

#include "chair/data_control_bar.h"
#include "chair/meet/catalogue.h"
#include "chair/meet/master_rules.h"
#include "chair/meet/row_exchange.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "platform/db/recordset_model.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"

namespace chair {

namespace {
const QString kCode = QStringLiteral("组码");
}

FrmZu::FrmZu() {
  setWindowTitle(QStringLiteral("分组"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
  resize(tw(8460), tw(5880));

  Label1 = label(this, "Label1",
                 QStringLiteral("请在下表中输入或编辑参赛的全部选手分组，注意：本表中分组的顺序就决定了比赛顺序。"),
                 {120, 90, 8200, 520}, kNotice);

  Label2 = label(this, "Label2", QStringLiteral("选取或键入选手的分组名称："), {120, 740, 2700, 300});
  Combo1 = control<QComboBox>(this, "Combo1", {2860, 690, 2400, 360});
  // Editable, so that a group outside the six suggestions can be typed.
  Combo1->setEditable(true);
  Combo1->addItems({QStringLiteral("少年男子"), QStringLiteral("少年女子"), QStringLiteral("青年男子"),
                    QStringLiteral("青年女子"), QStringLiteral("老年男子"), QStringLiteral("老年女子")});
  // Adding items to an empty combo box selects the first one. Clearing that makes an early click
  // on the add button report an empty name instead of adding 少年男子.
  Combo1->setCurrentIndex(-1);
  CmdAdd = button(this, "CmdAdd", QStringLiteral("添  加"), {5400, 660, 1200, 420});

  DataGrid1 = control<QTableView>(this, "DataGrid1", {120, 1200, 6300, 3800});
  Adodc1Bar = control<DataControlBar>(this, "Adodc1", {120, 5060, 6300, 360}, &Adodc1, QStringLiteral("分组"));

  CmdDown = button(this, "CmdDown", QStringLiteral("下 移"), {6640, 1200, 1600, 480});
  CmdUP = button(this, "CmdUP", QStringLiteral("上  移"), {6640, 1860, 1600, 480});
  CmdDel = button(this, "CmdDel", QStringLiteral("删  除"), {6640, 2520, 1600, 480});
  Command1 = button(this, "Command1", QStringLiteral("确  定"), {6640, 4520, 1600, 480});

  connect(CmdAdd, &QPushButton::clicked, this, &FrmZu::CmdAdd_Click);
  connect(CmdDel, &QPushButton::clicked, this, &FrmZu::CmdDel_Click);
  connect(CmdDown, &QPushButton::clicked, this, &FrmZu::CmdDown_Click);
  connect(CmdUP, &QPushButton::clicked, this, &FrmZu::CmdUP_Click);
  connect(Command1, &QPushButton::clicked, this, &FrmZu::Command1_Click);
  reportWriteErrors(Adodc1, this);
}

FrmZu::~FrmZu() = default;

void FrmZu::Form_Load() {
  // A table that cannot be opened is reported by the main window, which ends the program.
  static_cast<void>(Adodc1.open(vz().connString, QStringLiteral("分组")));
  model = new db::RecordsetModel(&Adodc1, this);
  model->attach(DataGrid1);
  // Leaves column 0 visible, together with those after column 3, if the table has them.
  for (int c = 1; c <= 3; ++c) model->setColumnHidden(c, true);
  centreOnScreen(this);
  // Takes over the stored groups at once, so that groupIndex finds them before this window has
  // been confirmed. The codes start at slot 1.
  VozerModule& m = vz();
  m.groupCount = Adodc1.recordCount();
  m.groupCodes = tableCodes(Adodc1, kCode);
}

// Reads the text in the edit field, which may be a suggestion or typed, and trims it before the
// comparison and the write.
void FrmZu::CmdAdd_Click() {
  const QString name = basic::Trim(Combo1->currentText());
  if (name.isEmpty()) {
    ui::prompter().message(QStringLiteral("选手分组名称不能为空！"));
    return;
  }
  // Codes have to be unique: groupIndex returns the first match, so a second group of the same
  // name could never be found by its code.
  if (Adodc1.find(kCode, name, db::FindStart::First)) {
    ui::prompter().message(QStringLiteral(" 已存在同名分组，不能添加！"));
    return;
  }
  if (Adodc1.addNew({kCode}, {name})) model->showCurrentRow();
}

void FrmZu::CmdDel_Click() {
  deleteSelectedRows(*model, Adodc1, QStringLiteral("个分组"));
}

// Exchanges only 组码, unlike the units window, which exchanges whole rows; the other fields stay at
// their position. With groups A, B, C and B current, +1 gives A, C, B. The limits at both ends are
// left to exchangeWithNeighbour.
void FrmZu::moveGroup(int direction) {
  QString error;
  if (exchangeWithNeighbour(Adodc1, direction, {Adodc1.fieldIndex(kCode)}, &error))
    model->showCurrentRow();
  else if (!error.isEmpty())
    ui::prompter().message(error, ui::MessageKind::Warning);
}

void FrmZu::CmdDown_Click() { moveGroup(+1); }
void FrmZu::CmdUP_Click() { moveGroup(-1); }

void FrmZu::Command1_Click() {
  auto& p = ui::prompter();
  // Without this a code still being typed would be missing from the list checked below.
  if (!Adodc1.update()) {
    p.message(Adodc1.lastError(), ui::MessageKind::Warning);
    return;
  }
  QList<QVariant> codes;
  const int col = Adodc1.fieldIndex(kCode);
  // The codes are passed as stored, untrimmed and with blanks and nulls, so that confirmGroupRows
  // sees each record. This list counts from 0, unlike groupCodes.
  for (int i = 0; i < Adodc1.recordCount(); ++i) codes << Adodc1.valueAt(i, col);
  const Confirmation c = confirmGroupRows(codes, vz());
  for (const QString& text : c.messages) p.message(text);
  if (c.stopped) return;
  // No leaves the window open and the pick lists as they were.
  if (p.question(groupsCloseQuestion(vz().groupCount)) == ui::Answer::Yes) {
    hide();
    refreshApplyLists();
  }
}

// Keeps the window open on Alt+F4 as well; only the confirmation hides it.
void FrmZu::closeEvent(QCloseEvent* event) { event->ignore(); }

}  // namespace chair
