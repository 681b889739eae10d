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

  Label1 = new QLabel(
      QStringLiteral("请在下表中输入或编辑参赛的全部选手分组，注意：本表中分组的顺序就决定了比赛顺序。"), this);
  Label1->setObjectName("Label1");
  Label1->setWordWrap(true);
  Label1->setStyleSheet("color: red;");
  placeTw(Label1, 120, 90, 8200, 520);

  Label2 = new QLabel(QStringLiteral("选取或键入选手的分组名称："), this);
  Label2->setObjectName("Label2");
  placeTw(Label2, 120, 740, 2700, 300);
  Combo1 = new QComboBox(this);
  Combo1->setObjectName("Combo1");
  Combo1->setEditable(true);
  Combo1->addItems({QStringLiteral("少年男子"), QStringLiteral("少年女子"), QStringLiteral("青年男子"),
                    QStringLiteral("青年女子"), QStringLiteral("老年男子"), QStringLiteral("老年女子")});
  Combo1->setCurrentIndex(-1);
  placeTw(Combo1, 2860, 690, 2400, 360);
  CmdAdd = new QPushButton(QStringLiteral("添  加"), this);
  CmdAdd->setObjectName("CmdAdd");
  placeTw(CmdAdd, 5400, 660, 1200, 420);

  DataGrid1 = new QTableView(this);
  DataGrid1->setObjectName("DataGrid1");
  placeTw(DataGrid1, 120, 1200, 6300, 3800);
  Adodc1Bar = new DataControlBar(&Adodc1, QStringLiteral("分组"), this);
  Adodc1Bar->setObjectName("Adodc1");
  placeTw(Adodc1Bar, 120, 5060, 6300, 360);

  CmdDown = new QPushButton(QStringLiteral("下 移"), this);
  CmdDown->setObjectName("CmdDown");
  placeTw(CmdDown, 6640, 1200, 1600, 480);
  CmdUP = new QPushButton(QStringLiteral("上  移"), this);
  CmdUP->setObjectName("CmdUP");
  placeTw(CmdUP, 6640, 1860, 1600, 480);
  CmdDel = new QPushButton(QStringLiteral("删  除"), this);
  CmdDel->setObjectName("CmdDel");
  placeTw(CmdDel, 6640, 2520, 1600, 480);
  Command1 = new QPushButton(QStringLiteral("确  定"), this);
  Command1->setObjectName("Command1");
  placeTw(Command1, 6640, 4520, 1600, 480);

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
  Adodc1.open(vz().connString, QStringLiteral("分组"));
  model = new db::RecordsetModel(&Adodc1, this);
  model->attach(DataGrid1);
  for (int c = 1; c <= 3; ++c) model->setColumnHidden(c, true);
  centreOnScreen(this);
  VozerModule& m = vz();
  m.groupCount = Adodc1.recordCount();
  m.groupCodes = QStringList();
  m.groupCodes.resize(m.groupCount + 1);
  int i = 1;
  for (bool on = Adodc1.moveFirst(); on && i <= m.groupCount; on = Adodc1.moveNext(), ++i) {
    const QString code = basic::Trim(Adodc1.value(kCode).toString());
    if (!code.isEmpty()) m.groupCodes[i] = code;
  }
}

void FrmZu::CmdAdd_Click() {
  const QString name = basic::Trim(Combo1->currentText());
  if (name.isEmpty()) {
    ui::prompter().message(QStringLiteral("选手分组名称不能为空！"));
    return;
  }
  if (Adodc1.find(kCode, name, db::FindStart::First)) {
    ui::prompter().message(QStringLiteral(" 已存在同名分组，不能添加！"));
    return;
  }
  Adodc1.addNew({kCode}, {name});
}

void FrmZu::CmdDel_Click() {
  const QList<db::Bookmark> rows = model->selectedBookmarks();
  if (rows.isEmpty()) return;
  if (ui::prompter().question(QStringLiteral("确认要删除所选的 ") + basic::Str(rows.size()) +
                                  QStringLiteral(" 个分组吗?"),
                              QStringLiteral("Edit records")) != ui::Answer::Yes)
    return;
  deleteRows(Adodc1, rows);
}

void FrmZu::moveGroup(int direction) {
  QString error;
  if (!exchangeWithNeighbour(Adodc1, direction, {Adodc1.fieldIndex(kCode)}, &error) &&
      !error.isEmpty())
    ui::prompter().message(error, ui::MessageKind::Warning);
}

void FrmZu::CmdDown_Click() { moveGroup(+1); }
void FrmZu::CmdUP_Click() { moveGroup(-1); }

void FrmZu::Command1_Click() {
  auto& p = ui::prompter();
  if (!Adodc1.update()) {
    p.message(Adodc1.lastError(), ui::MessageKind::Warning);
    return;
  }
  QList<QVariant> codes;
  const int col = Adodc1.fieldIndex(kCode);
  for (int i = 0; i < Adodc1.recordCount(); ++i) codes << Adodc1.valueAt(i, col);
  const Confirmation c = confirmGroupRows(codes, vz());
  for (const QString& text : c.messages) p.message(text);
  if (c.stopped) return;
  if (p.question(groupsCloseQuestion(vz().groupCount)) == ui::Answer::Yes) {
    hide();
    refreshApplyLists();
  }
}

void FrmZu::closeEvent(QCloseEvent* event) { event->ignore(); }

}  // namespace chair
