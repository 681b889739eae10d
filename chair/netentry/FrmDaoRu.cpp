/*
 * Shows a sample entry sheet, saves a blank one for the units, and imports a filled one into the
 * entry form's recordset. Form_Load fills the grid, and the blank sheet takes its headings and row
 * numbers from that grid. An import runs through a chain of checks and questions, each of which
 * can end it, and the entries are handed over in a single appendEntries call at the end. The
 * catalogue the rows are checked against comes from the shared vz() module, so units, groups and
 * events must be there first.
 */
#include "chair/netentry/FrmDaoRu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "chair/entries/FrmApply.h"
#include "chair/forms.h"
#include "chair/netentry/sheet_import.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "common/import_read_back.h"
#include "platform/text/basic.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/prompter.h"
#include "platform/workbook/present.h"
#include "platform/workbook/workbook.h"

namespace chair {

using namespace netentry;

namespace {

// Twenty entries of a made-up unit: boys, then girls, in two groups each;
// sprints, hurdles and a middle-distance race by two athletes each, and two
// relay squads.
const char* const kSample[20][5] = {
    {"张小明", "男", "示范中学", "男甲", "100米"},    {"李大伟", "男", "示范中学", "男乙", "100米"},
    {"王志强", "男", "示范中学", "男甲", "200米"},    {"赵建国", "男", "示范中学", "男乙", "200米"},
    {"刘海涛", "男", "示范中学", "男甲", "110米栏"},  {"陈立新", "男", "示范中学", "男乙", "110米栏"},
    {"杨光明", "男", "示范中学", "男甲", "800米"},    {"黄文博", "男", "示范中学", "男乙", "800米"},
    {"示范中学A", "男", "示范中学", "男甲", "4*100米"}, {"示范中学B", "男", "示范中学", "男乙", "4*100米"},
    {"周丽华", "女", "示范中学", "女甲", "100米"},    {"吴晓燕", "女", "示范中学", "女乙", "100米"},
    {"郑美玲", "女", "示范中学", "女甲", "200米"},    {"孙红梅", "女", "示范中学", "女乙", "200米"},
    {"马静怡", "女", "示范中学", "女甲", "100米栏"},  {"朱丹丹", "女", "示范中学", "女乙", "100米栏"},
    {"胡雪莲", "女", "示范中学", "女甲", "800米"},    {"林秀英", "女", "示范中学", "女乙", "800米"},
    {"示范中学A", "女", "示范中学", "女甲", "4*100米"}, {"示范中学B", "女", "示范中学", "女乙", "4*100米"},
};

// Shown when the file choice is cancelled as well as for a file that cannot be read; in the second
// case unreadableWorkbook builds the message from it and the error.
const QString kOpenFailed =
    QStringLiteral("打开你选定的文件出错，可能不是Excel格式，或者你的系统没有按装正确的Excel程序。");

// QTableWidget returns a null item for a cell that was never filled, such as the heading of the
// last column here; such a cell reads as empty text.
QString gridText(const QTableWidget* g, int row, int col) {
  const QTableWidgetItem* item = g->item(row, col);
  return item ? item->text() : QString();
}

}  // namespace

FrmDaoRu::FrmDaoRu() {
  setWindowTitle(QStringLiteral("电子报名"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(tw(9345), tw(6510));

  Label2 = label(
      this, "Label2",
      QStringLiteral("       电子报名利用 Intenet 互联网技术，可以实现快速报名。方法是：先让各参赛单位按下面所示的例表编写EXCEL文件的报名表，"
                     "并且做为电子邮件的附件发送到运动会组织者。再点击“继续”按钮，选取该报名文件，Tarvex系统会自动将该单位报名内容"
                     "添入主席台工作站的运动员报名表中。"),
      {120, 120, 9015, 1005}, kNotice | kTopLeft);

  // The 21 rows are one heading row and the 20 samples. The headings fill columns 0 to 5, so
  // column 6 stays empty.
  Grid1 = control<QTableWidget>(this, "Grid1", {0, 960, 9255, 4575}, 21, 7);
  Grid1->horizontalHeader()->hide();
  Grid1->verticalHeader()->hide();
  Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);

  // Long captions wrap inside the buttons, as the window's design expects.
  CmdSave = control<WrapButton>(this, "CmdSave", {1590, 5640, 3165, 600},
                                QStringLiteral("将空白样表保存为EXCEL文件以便发往参赛单位供其填报..."));
  CmdDaoRu = control<WrapButton>(this, "CmdDaoRu", {4770, 5640, 1305, 600}, QStringLiteral("继 续"));
  Command2 = control<WrapButton>(this, "Command2", {6090, 5640, 1275, 600}, QStringLiteral("返 回"));
  for (QPushButton* b : {CmdSave, CmdDaoRu, Command2}) b->setFont(QFont(QStringLiteral("宋体"), 9.75));

  connect(CmdSave, &QPushButton::clicked, this, &FrmDaoRu::CmdSave_Click);
  connect(CmdDaoRu, &QPushButton::clicked, this, &FrmDaoRu::CmdDaoRu_Click);
  connect(Command2, &QPushButton::clicked, this, &FrmDaoRu::Command2_Click);
}

FrmDaoRu::~FrmDaoRu() = default;

// Every close request is refused, so the window is left through unloadForm, called by the return
// button or by an import that passed its checks.
void FrmDaoRu::closeEvent(QCloseEvent* event) { event->ignore(); }

void FrmDaoRu::Form_Load() {
  centreOnScreen(this);
  Grid1->setColumnWidth(0, tw(950));
  const QStringList headings{QStringLiteral("序"),     QStringLiteral(" 姓名"), QStringLiteral(" 性别"),
                             QStringLiteral(" 单位"), QStringLiteral(" 分组"), QStringLiteral(" 项目")};
  for (int c = 0; c < headings.size(); ++c) Grid1->setItem(0, c, new QTableWidgetItem(headings[c]));
  // Grid row 0 holds the headings and column 0 the row number, so both indexes are shifted by one:
  // kSample[0][0] is shown in row 1, column 1. The sample texts are UTF-8 bytes and need fromUtf8.
  for (int r = 1; r <= 20; ++r) {
    Grid1->setItem(r, 0, new QTableWidgetItem(basic::Str(r)));
    for (int c = 0; c < 5; ++c) Grid1->setItem(r, c + 1, new QTableWidgetItem(QString::fromUtf8(kSample[r - 1][c])));
  }
}

// Writes only the headings and the numbers in the first column; the sample entries stay out so
// that the units get empty rows. The grid counts from 0 and the sheet from 1, so grid cell (0, 1)
// goes to sheet row 1, column 2.
void FrmDaoRu::CmdSave_Click() {
  workbook::Workbook book;
  workbook::Sheet& sheet = book.addSheet(QStringLiteral("空白报名表"));
  sheet.setDefaultVAlign(workbook::VAlign::Center);
  for (int c = 0; c <= 6; ++c) {
    const QString text = gridText(Grid1, 0, c);
    if (!text.isEmpty()) sheet.setText(1, c + 1, text);
  }
  // Grid rows 0 to 20 become sheet rows 1 to 21. Row 0 writes the first heading a second time with
  // the same text.
  for (int r = 0; r <= 20; ++r) sheet.setText(r + 1, 1, gridText(Grid1, r, 0));
  workbook::presentToUser(book, ui::programFolder(QStringLiteral("Vozer")), QStringLiteral("空白报名表"));
}

void FrmDaoRu::CmdDaoRu_Click() {
  netentry::guardedImport([this](workbook::WorkbookReader& reader) { importEntrySheet(reader); });
}

// Checks the whole sheet before anything is added, so a return ahead of appendEntries imports no
// row. The reader is only borrowed from guardedImport for the length of this call.
void FrmDaoRu::importEntrySheet(workbook::WorkbookReader& reader) {
  auto& p = ui::prompter();
  const VozerModule& m = vz();
  // Tested before the file dialog opens, so the user is not asked for a file that could not be
  // checked against the catalogue.
  const QString refusal = catalogueRefusal(m.eventCount, m.groupCount, m.unitCount);
  if (!refusal.isEmpty()) {
    p.message(refusal);
    return;
  }
  int sheet = 0;
  QString error;
  switch (const PickOutcome picked = pickImportSheet(this, QStringLiteral("打开报名文件"), reader, &sheet, &error)) {
    case PickOutcome::Cancelled:
      p.message(kOpenFailed);
      return;
    case PickOutcome::ReadCancelled:
      // The user stopped the read: nothing was taken, nothing to tell.
      return;
    case PickOutcome::NotAWorkbook:
    case PickOutcome::Unreadable:
      // What was wrong with the file, a bound it is past above all, is told.
      p.message(unreadableWorkbook(kOpenFailed, picked, error));
      return;
    case PickOutcome::Picked:
      break;
  }
  if (p.question(QStringLiteral("接下来对报名文件的内容进行检查,并逐项提示需要改正的不合格内容,请耐心配合,按项修改后再重新导入!继续吗?")) !=
      ui::Answer::Yes) {
    p.message(QStringLiteral("按照您的选择将不进行报名文件的导入,请自行关闭报名文件的EXCEL表!"));
    return;
  }
  const CellText cells = sheetCells(reader, sheet);
  const QString header = headerRefusal(cells);
  if (!header.isEmpty()) {
    p.message(header);
    return;
  }
  // The count is taken only after the header is accepted, and the same n bounds both the row check
  // and the conversion to entries.
  const int n = countDataRows(cells);
  p.message(rowCountMessage(n));
  // Override cursors stack, so this one needs its matching restore. The fault is therefore kept
  // and reported only after the cursor is back, not returned on at once.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const EntrySheetCatalogue catalogue{catalogueList(m.unitNames, m.unitCount),
                                      catalogueList(m.groupCodes, m.groupCount),
                                      catalogueList(m.eventCodes, m.eventCount)};
  const std::optional<RowFault> fault = firstRowFault(cells, n, catalogue);
  // One faulty row leaves the list empty and ends the import below; rows are converted only when
  // all n of them passed.
  const QVector<NewEntry> entries = fault ? QVector<NewEntry>() : sheetEntries(cells, n);
  QApplication::restoreOverrideCursor();
  if (fault) {
    p.message(fault->message);
    return;
  }
  // This window is unloaded while its own method is still running. What follows uses locals, the
  // prompter and the reader, but no member of this form, and must stay that way. Answering no to
  // the next question therefore does not bring the window back.
  unloadForm<FrmDaoRu>();
  if (p.question(QStringLiteral("祝贺你已通过报名文件的检查，接下来装入报名内容,这需要一段时间,请在这期间耐心等待,"
                                "不要进行任何键盘和鼠标的操作,直到出现完整的报名窗口内容,继续吗?")) != ui::Answer::Yes) {
    p.message(QStringLiteral("按照你的选择报名内容未导入，请自行关闭EXCEL文件。"));
    return;
  }
  FrmApply& apply = loadForm<FrmApply>();
  QString notShown;
  // There are two kinds of trouble here. A false result means no entry was added, and error says
  // why. A true result with notShown filled means the entries are in but could not be read back,
  // so the row count is still refreshed and the message must not call the import failed.
  if (!appendEntries(apply.Adodc1, entries, &error, &notShown)) {
    p.message(QStringLiteral("报名内容导入失败，报名表未作改动：") + error);
    return;
  }
  apply.showRowCount();
  if (!notShown.isEmpty())
    p.message(common::importedNotReadBack(QStringLiteral("工作簿“%1”").arg(QDir::toNativeSeparators(reader.path())),
                                          QStringLiteral("报名表"), notShown),
              ui::MessageKind::Critical);
}

void FrmDaoRu::Command2_Click() {
  // As in the import, nothing of this form may be used after the unload.
  unloadForm<FrmDaoRu>();
  showForm<FrmApply>();
}

}  // namespace chair
