/*
 * Builds the certificate window and turns its fields into a workbook of certificates. The
 * constructor creates the controls at fixed twip positions, Form_Load centres the window and fills
 * the font list, and fitFontBox follows the font name as it changes. Cmd1_Click does the main
 * work: it collects the wording, asks for a place, reads the entries table and hands the matching
 * rows to certificateWorkbook, whose result goes to presentExport. A refused place, a failed read
 * or an empty table ends that path before a workbook is made.
 */
#include "chair/awards/FrmJiangZhang.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

#include "chair/awards/certificates.h"
#include "chair/entries/entry_exports.h"
#include "chair/entries/entry_rows.h"
#include "chair/forms.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "platform/db/recordset.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"

namespace chair {

namespace {
// These design numbers also fix the margins fitFontBox keeps: 3525 - 930 - 1545 leaves 1050 twips
// right of the box inside its frame, and 11385 - 3780 - 3525 leaves 4080 right of the frame.
constexpr int kWindowWidth = 11385;
constexpr TwRect kFontFrame{3780, 5250, 3525, 1425};
constexpr TwRect kFontBox{930, 630, 1545, 300};  // in the frame
}  // namespace

FrmJiangZhang::FrmJiangZhang() {
  setObjectName(QStringLiteral("FrmJiangZhang"));
  setWindowTitle(QStringLiteral("奖状"));
  resize(tw(kWindowWidth), tw(8415));

  auto* preview = control<QFrame>(this, "Picture1", {360, 360, 10575, 2655});
  preview->setFrameShape(QFrame::Box);
  // The white set below is the Window colour, which a child widget paints only when it fills its
  // own background.
  preview->setAutoFillBackground(true);
  QPalette white = preview->palette();
  white.setColor(QPalette::Window, Qt::white);
  preview->setPalette(white);
  label(preview, "Label3", QStringLiteral("[标题]"), {4680, 180, 975, 255});
  label(preview, "Label6", QStringLiteral("[姓名]："), {360, 720, 1095, 375});
  label(preview, "Label7", QStringLiteral("你在 [运动会名称] 上获得 "), {2040, 1080, 2175, 255});
  label(preview, "Label9", QStringLiteral("[项目名称]"), {4560, 1080, 1185, 255});
  label(preview, "Label8", QStringLiteral("[分组名称] "), {6030, 1080, 1215, 375});
  label(preview, "Label10", QStringLiteral("第 [N] 名"), {7440, 1080, 2175, 315});
  label(preview, "Label11", QStringLiteral("[结尾语]"), {2040, 1560, 2175, 255});
  label(preview, "Label12", QStringLiteral("[署名]"), {6240, 1920, 855, 255});
  label(preview, "Label13", QStringLiteral("[时间]"), {6240, 2160, 615, 255});

  label(this, "Label14", QStringLiteral("奖状样式如上，奖状词内括号内容可以改变，输入如下："), {360, 3120, 5295, 255});
  label(this, "Label1", QStringLiteral("标题："), {360, 3600, 735, 255});
  Text1 = control<QLineEdit>(this, "Text1", {2160, 3480, 1935, 375});
  label(this, "Label2", QStringLiteral("结尾语："), {360, 4080, 1215, 255});
  Text2 = control<QLineEdit>(this, "Text2", {2160, 3960, 2775, 375});
  label(this, "Label15", QStringLiteral("运动会名称："), {360, 4560, 1215, 375});
  Text3 = control<QLineEdit>(this, "Text3", {2160, 4440, 2775, 375});
  label(this, "Label16", QStringLiteral("署名："), {6480, 3600, 735, 255});
  Text4 = control<QLineEdit>(this, "Text4", {7320, 3480, 1695, 375});
  label(this, "Label17", QStringLiteral("时间："), {6480, 4080, 735, 255});
  Text5 = control<QLineEdit>(this, "Text5", {7320, 3960, 1695, 375});
  Text1->setText(QStringLiteral("奖 状"));
  Text2->setText(QStringLiteral("特发此状。"));

  Frame1 = frame(this, "Frame1", QString(), kFontFrame);
  label(Frame1, "Label18", QStringLiteral("打印字体："), {330, 360, 915, 285});
  CmbFont = control<QComboBox>(Frame1, "CmbFont", kFontBox);
  CmbFont->setEditable(true);
  // A name typed and confirmed with Enter is used as it stands but does not join the list.
  CmbFont->setInsertPolicy(QComboBox::NoInsert);
  // The signal comes for typing, for a choice from the list and for setEditText, so the box is
  // refitted in all three cases.
  connect(CmbFont, &QComboBox::editTextChanged, this, &FrmJiangZhang::fitFontBox);
  Cmd1 = button(this, "Cmd1", QStringLiteral("打印各名次奖状"), {4710, 7830, 1515, 375});
  Command2 = button(this, "Command2", QStringLiteral("关闭"), {6210, 7830, 1125, 375});
  connect(Cmd1, &QPushButton::clicked, this, &FrmJiangZhang::Cmd1_Click);
  connect(Command2, &QPushButton::clicked, this, &FrmJiangZhang::Command2_Click);
}

void FrmJiangZhang::fitFontBox() {
  // A font's name is typed in full ("WenQuanYi Micro Hei") and shows whole:
  // the box widens for a name its design width would scroll out of view,
  // its frame with it, and comes back for a short one; the window widens
  // when the frame would pass its edge.
  QStyleOptionComboBox opt;
  opt.initFrom(CmbFont);
  opt.editable = true;
  opt.frame = CmbFont->hasFrame();
  // The style is asked about the box at its design width, not its present one, so the measure does
  // not depend on how far an earlier name has widened it.
  opt.rect = QRect(0, 0, tw(kFontBox.width), CmbFont->height());
  const int aroundEditor =
      opt.rect.width() -
      CmbFont->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, CmbFont).width();
  // The editor keeps two pixels each side of its text, and one for the
  // cursor after it.
  const QLineEdit* edit = CmbFont->lineEdit();
  const QMargins margins = edit->textMargins() + edit->contentsMargins();
  const int text = edit->fontMetrics().horizontalAdvance(edit->text()) + 1 + 2 * 2 + margins.left() + margins.right();
  // With 25 pixels around the edit field and 200 for the text the box becomes 225 wide; a name
  // needing less than the design width falls back to that width.
  const int width = std::max(tw(kFontBox.width), aroundEditor + text);
  // Frame and window are sized together with the box below, so an unchanged width leaves nothing
  // to do.
  if (width == CmbFont->width()) return;
  CmbFont->resize(width, CmbFont->height());
  const int frameMargin = tw(kFontFrame.width - kFontBox.left - kFontBox.width);
  // At the design width the sum is 930 + 1545 + 1050 = 3525 twips, the frame's own width; from
  // there the frame grows pixel for pixel with the box.
  Frame1->resize(std::max(tw(kFontFrame.width), CmbFont->x() + width + frameMargin), Frame1->height());
  const int right = Frame1->x() + Frame1->width() + tw(kWindowWidth - kFontFrame.left - kFontFrame.width);
  // The window only grows here: when a short name replaces a long one, box and frame shrink back
  // but the window keeps its width.
  if (right > this->width()) resize(right, height());
}

void FrmJiangZhang::Form_Load() {
  centreOnScreen(this);
  CmbFont->addItems({QStringLiteral("黑体"), QStringLiteral("宋体"), QStringLiteral("楷体_GB2312"),
                     QStringLiteral("隶书")});
  // Adding items to an empty combo box selects the first one, so selection and text are cleared to
  // open with no font chosen.
  CmbFont->setCurrentIndex(-1);
  CmbFont->setEditText(QString());
}

void FrmJiangZhang::Cmd1_Click() {
  awards::CertificateWording w;
  w.font = basic::Trim(CmbFont->currentText());
  // This is only a notice: the run goes on, and the workbook is then written without setting a
  // font name.
  if (w.font.isEmpty()) ui::prompter().message(awards::kEmptyFont);
  w.title = basic::Trim(Text1->text());
  w.closing = basic::Trim(Text2->text());
  w.meetName = basic::Trim(Text3->text());
  w.signature = basic::Trim(Text4->text());
  w.date = basic::Trim(Text5->text());

  // The prompt offers 1. A cancelled prompt gives an empty optional, which placeAnswer refuses
  // just like a bad answer, so both lead to the same message.
  const std::optional<int> place =
      awards::placeAnswer(ui::prompter().input(awards::kPlacePrompt, QString(), QStringLiteral("1")));
  if (!place) {
    ui::prompter().message(awards::kPlaceRefused);
    return;
  }
  db::Recordset rs;
  // Only the columns a certificate names.
  if (!rs.openColumns(vz().connString, QStringLiteral("运动员"),
                      {entries::kColName, entries::kColGroup, entries::kColEvent, entries::kColPlace})) {
    ui::prompter().message(rs.lastError(), ui::MessageKind::Warning);
    return;
  }
  if (rs.recordCount() < 1) {
    // Nothing is written for an empty table.
    ui::prompter().message(awards::kNoEntries);
    return;
  }
  // The matching rows are copied out as EntryRow values, so the recordset can be closed before the
  // workbook is built.
  const QVector<entries::EntryRow> rows = awards::placedEntries(rs, *place);
  rs.close();
  const VozerModule& m = vz();
  // Codes are taken from index 1: a count of 3 gives entries 1 to 3 and skips entry 0. The count
  // is held at zero or above because mid reads a length of -1 as everything to the end.
  const QStringList codes = m.eventCodes.mid(1, std::max(0, m.eventCount));
  entries::presentExport(awards::certificateWorkbook(rows, codes, *place, w), awards::kCertificateBook);
}

void FrmJiangZhang::Command2_Click() { unloadForm<FrmJiangZhang>(); }

void FrmJiangZhang::closeEvent(QCloseEvent* event) {
  event->accept();
  unloadForm<FrmJiangZhang>();
}

}  // namespace chair
