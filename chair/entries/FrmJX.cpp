/*
 * Builds a square grid with the catalogue's event codes along the top and left, and fills it with
 * the counts for each pair of events. Counting opens its own read-only recordset, filters it event
 * by event, collects the names and gives them to crossCounts. The grid is also the only store of
 * the results: export reads its texts back, and hiding the window keeps them. headGrid therefore
 * runs before the cells are used and rebuilds the grid only when the codes differ.
 */
#include "chair/entries/FrmJX.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include "chair/entries/FrmApply.h"
#include "chair/entries/entry_exports.h"
#include "chair/entries/entry_rows.h"
#include "chair/entries/multi_event_matrix.h"
#include "chair/forms.h"
#include "chair/meet/catalogue.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "platform/ui/prompter.h"

namespace chair {

using namespace entries;

FrmJX::FrmJX() {
  setWindowTitle(QStringLiteral("运动员兼项统计"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(tw(11400), tw(7600));

  MSGd1 = control<QTableWidget>(this, "MSGd1", {120, 120, 11160, 6600});
  MSGd1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  MSGd1->horizontalHeader()->hide();
  MSGd1->verticalHeader()->hide();
  Cmdtongji = button(this, "Cmdtongji", QStringLiteral("统  计"), {1200, 6900, 1500, 450});
  Cmd0 = button(this, "Cmd0", QStringLiteral("清  零"), {3300, 6900, 1500, 450});
  Command1 = button(this, "Command1", QStringLiteral("导出EXCEL..."), {5400, 6900, 1800, 450});
  CmdClose = button(this, "CmdClose", QStringLiteral("关  闭"), {7800, 6900, 1500, 450});

  connect(Cmdtongji, &QPushButton::clicked, this, &FrmJX::Cmdtongji_Click);
  connect(Cmd0, &QPushButton::clicked, this, &FrmJX::Cmd0_Click);
  connect(CmdClose, &QPushButton::clicked, this, &FrmJX::CmdClose_Click);
  connect(Command1, &QPushButton::clicked, this, &FrmJX::Command1_Click);
}

FrmJX::~FrmJX() = default;

void FrmJX::Form_Load() {
  centreOnScreen(this);
  headGrid();
}

// The catalogue may have changed while the window was hidden, so the headings are compared again
// at each showing.
void FrmJX::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  headGrid();
}

void FrmJX::closeEvent(QCloseEvent* event) {
  // Refusing the event and hiding instead keeps the window and its counts for the next showing.
  event->ignore();
  CmdClose_Click();
}

// Cells get their item on first use, and the table then owns it. clear() in headGrid deletes the
// items, so no item pointer may be kept across that call.
void FrmJX::setCell(int row, int col, const QString& text) {
  QTableWidgetItem* cell = MSGd1->item(row, col);
  if (!cell) {
    cell = new QTableWidgetItem;
    cell->setTextAlignment(Qt::AlignCenter);
    MSGd1->setItem(row, col, cell);
  }
  cell->setText(text);
}

void FrmJX::headGrid() {
  const QStringList codes = catalogueList(vz().eventCodes, vz().eventCount);
  const int n = codes.size();
  // One extra row and column hold the headings: 3 events need a 4 by 4 grid, with codes[0] in
  // cells (0, 1) and (1, 0). Comparing the top row is enough, since the left column is written
  // from the same list.
  bool same = MSGd1->rowCount() == n + 1 && MSGd1->columnCount() == n + 1;
  for (int k = 1; same && k <= n; ++k) {
    const QTableWidgetItem* cell = MSGd1->item(0, k);
    same = cell && cell->text() == codes[k - 1];
  }
  if (same) return;
  MSGd1->clear();
  MSGd1->setRowCount(n + 1);
  MSGd1->setColumnCount(n + 1);
  // The blank corner needs an item too, because the shading loop starts at 0 and uses item(0, 0)
  // without a test.
  setCell(0, 0, QString());
  for (int k = 1; k <= n; ++k) {
    setCell(k, 0, codes[k - 1]);
    setCell(0, k, codes[k - 1]);
  }
  // The heading row and column look fixed, as in a flex grid.
  for (int k = 0; k <= n; ++k) {
    MSGd1->item(k, 0)->setBackground(palette().button());
    MSGd1->item(0, k)->setBackground(palette().button());
  }
}

db::Recordset& FrmJX::FilterField1(db::Recordset& rstTemp, const QString& strField1,
                                   const QString& strFilter1) {
  setFilter1(rstTemp, strField1, strFilter1);
  return rstTemp;
}

void FrmJX::Cmdtongji_Click() {
  if (loadForm<FrmApply>().Adodc1.recordCount() == 0) {
    ui::prompter().message(QStringLiteral("报名表为空！"));
    return;
  }
  headGrid();
  const QList<QPushButton*> buttons{Cmdtongji, Cmd0, CmdClose, Command1};
  // Both branches below must reach the last line, which enables the buttons again; a return added
  // in between would leave them all disabled.
  for (QPushButton* b : buttons) b->setEnabled(false);
  // The count reads the entries as last written, not the entries window's
  // pending changes.
  db::Recordset rs;
  if (rs.open(vz().connString, QStringLiteral("运动员"), db::LockMode::ReadOnly)) {
    const QStringList codes = catalogueList(vz().eventCodes, vz().eventCount);
    const int cName = rs.fieldIndex(kColName);
    // Lists are added in catalogue order, one for each code even when it has no entries, because
    // the position in this list later decides the grid row and column.
    QVector<QVector<Value>> names;
    for (const QString& code : codes) {
      FilterField1(rs, kColEvent, code);
      QVector<Value> event;
      const int rows = rs.recordCount();
      event.reserve(rows);
      for (int pos = 0; pos < rows; ++pos) {
        const QVariant v = rs.valueAt(pos, cName);
        // A null name stays an empty Value rather than becoming an empty string, so the two remain
        // distinct for crossCounts.
        event.append(v.isNull() ? Value{} : Value{v.toString()});
      }
      names.append(event);
    }
    const QVector<QVector<int>> counts = crossCounts(names);
    // Starting j at i fills only the diagonal and the cells below it: for i = 0 and j = 2,
    // counts[2][0] goes to row 3, column 1.
    for (int i = 0; i < counts.size(); ++i)
      for (int j = i; j < counts.size(); ++j) setCell(j + 1, i + 1, QString::number(counts[j][i]));
  } else {
    // When the table can't be opened, counts already in the grid stay there.
    ui::prompter().message(rs.lastError(), ui::MessageKind::Warning);
  }
  for (QPushButton* b : buttons) b->setEnabled(true);
}

void FrmJX::Cmd0_Click() {
  headGrid();
  // Both loops start at 1 to spare the headings. Cells above the diagonal may have no item, hence
  // the test.
  for (int r = 1; r < MSGd1->rowCount(); ++r)
    for (int c = 1; c < MSGd1->columnCount(); ++c)
      if (MSGd1->item(r, c)) MSGd1->item(r, c)->setText(QString());
}

void FrmJX::CmdClose_Click() { hide(); }

QVector<QStringList> FrmJX::gridTexts() const {
  QVector<QStringList> grid;
  for (int r = 0; r < MSGd1->rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < MSGd1->columnCount(); ++c) {
      const QTableWidgetItem* cell = MSGd1->item(r, c);
      // A cell without an item still adds an empty text, so every row has the same length and the
      // columns stay aligned.
      row << (cell ? cell->text() : QString());
    }
    grid << row;
  }
  return grid;
}

void FrmJX::Command1_Click() { presentExport(matrixWorkbook(gridTexts()), kMatrixSheet); }

}  // namespace chair
