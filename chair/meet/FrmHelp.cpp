/*
 * Shows a fixed flow chart of the program's work, from the first tables to the printed
 * certificates. The constructor places the boxes through box() and lists the connections in
 * links_; paintEvent() then draws each connection from the current geometry of its two ends, so a
 * moved box takes its lines along. The texts and the lines are separate: a new step needs both a
 * box and its links. Escape and the close button end in the same closeEvent(), which unloads the
 * form.
 */
#include "chair/meet/FrmHelp.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include "chair/forms.h"
#include "chair/window_util.h"

namespace chair {

FrmHelp::FrmHelp() {
  setWindowTitle(QStringLiteral("Tarvex帮助"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // The boxes have fixed positions and no layout, so the window cannot be resized.
  setFixedSize(tw(10515), tw(6900));
  setAutoFillBackground(true);

  box(QStringLiteral("详细使用手册请参阅安装光盘内的《Tarvex使用说明书》有图解，近60页。这里简介主席台软件工作流程:"),
      120, 80, 10200, 300, false);

  // First column: master data, entries, heats.
  QLabel* start = box(QStringLiteral("开始"), 300, 500, 1200, 300);
  // Made before the three texts that lie in it, as a later sibling is stacked on top. It is not in
  // labels_ and adds nothing to texts(), but it serves as the end of two links.
  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::Box);
  placeTw(frame, 150, 950, 1500, 1000);
  box(QStringLiteral("输入项目表 "), 250, 1000, 1300, 280, false);
  box(QStringLiteral("输入单位表 "), 250, 1300, 1300, 280, false);
  box(QStringLiteral("输入分组表"), 250, 1600, 1300, 280, false);
  QLabel* done = box(QStringLiteral("完成报名"), 300, 2150, 1200, 300);
  box(QStringLiteral("...检查报名限制条件"), 1700, 2050, 1900, 250, false);
  box(QStringLiteral("...给运动员自动编码"), 1700, 2320, 1900, 250, false);
  QLabel* query = box(QStringLiteral("查询报名情况"), 300, 2750, 1500, 300);
  QLabel* count = box(QStringLiteral("统计运动员人数:"), 300, 3350, 1700, 300);
  box(QStringLiteral("按单位分组统计"), 2100, 3150, 1500, 250, false);
  box(QStringLiteral("按项目分组统计"), 2100, 3420, 1500, 250, false);
  box(QStringLiteral("按单位项目统计"), 2100, 3690, 1500, 250, false);
  QLabel* heats = box(QStringLiteral("生成检录进程表"), 300, 4200, 1700, 300);
  box(QStringLiteral("...输入有关参数后自动进行编排"), 300, 4560, 2800, 250, false);

  // Second column: check-in list out, stations, results in; the booklet beside.
  QLabel* out = box(QStringLiteral("导出检录进程表"), 4200, 500, 1800, 300);
  box(QStringLiteral("保存为文本文件"), 6100, 520, 1300, 250, false);
  QLabel* desk = box(QStringLiteral("检录表的文本导入检录处工作站"), 4000, 1150, 2900, 300);
  QLabel* field = box(QStringLiteral("经检录处检录后传送到赛场工作站"), 4000, 1800, 2900, 300);
  QLabel* back = box(QStringLiteral("主席台接收赛场工作站发送的比赛结果"), 3900, 2450, 3100, 300);
  QLabel* board = box(QStringLiteral("公告成绩"), 4700, 3100, 1300, 300);
  box(QStringLiteral("输出秩序册:"), 4000, 3900, 1500, 300);
  box(QStringLiteral("输入封面标题,各项比赛预计时间等 自动生成EXCEL格式的秩序册"), 4000, 4300, 3000, 550, false);

  // Third column: records, scoring, results and reports.
  QLabel* records = box(QStringLiteral("输入历史记录"), 7800, 500, 1700, 300);
  QLabel* scoring = box(QStringLiteral("设置计分规定"), 7800, 1000, 1700, 300);
  QLabel* results = box(QStringLiteral("输出成绩表"), 7800, 1500, 1700, 300);
  QLabel* medals = box(QStringLiteral("破记录及奖牌统计"), 7800, 2000, 1700, 300);
  QLabel* totals = box(QStringLiteral("生成团体总分表"), 7800, 2500, 1700, 300);
  QLabel* awards = box(QStringLiteral("打印奖状证书"), 7800, 3000, 1700, 300);
  QLabel* excel = box(QStringLiteral("各类表格导出EXCEL保存"), 7600, 3500, 2100, 300);
  QLabel* end = box(QStringLiteral("结束"), 8050, 4100, 1200, 300);

  box(QStringLiteral("注:流程中虚线部分由检录处和赛场工作站完成。"), 120, 5200, 10000, 300, false);

  // The number after the dashed flag is the x of an elbow, in the units of the box positions. 3750
  // lies between the first column's right edge, 1700 + 1900 = 3600, and the second's left edge at
  // 3900; 7500 lies between 6100 + 1300 = 7400 and 7600. A box moved into such a gap would meet
  // the line. The three dashed links are the part the note above speaks of.
  links_ = {{start, frame, false},  {frame, done, false},    {done, query, false},
            {query, count, false},  {count, heats, false},   {heats, out, false, 3750},
            {out, desk, true},      {desk, field, true},     {field, back, true},
            {back, board, false},   {board, records, false, 7500}, {records, scoring, false},
            {scoring, results, false}, {results, medals, false}, {medals, totals, false},
            {totals, awards, false}, {awards, excel, false}, {excel, end, false}};
}

// The window is the label's parent: it owns the label, and geometry() comes in the window's
// coordinates, as paintEvent() needs. labels_ keeps the order of the calls, which is also the
// order of texts().
QLabel* FrmHelp::box(const QString& text, int left, int top, int width, int height, bool framed) {
  auto* label = new QLabel(text, this);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  if (framed) label->setFrameShape(QFrame::Box);
  placeTw(label, left, top, width, height);
  labels_ << label;
  return label;
}

void FrmHelp::Form_Load() { centreOnScreen(this); }

QStringList FrmHelp::texts() const {
  QStringList list;
  for (const QLabel* l : labels_) list << l->text();
  return list;
}

void FrmHelp::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  QPainter p(this);
  // The lines are painted on the window itself, so the child boxes cover them wherever the two
  // overlap.
  for (const Link& link : links_) {
    const QRect a = link.from->geometry();
    const QRect b = link.to->geometry();
    QPen pen(Qt::black, 1, link.dashed ? Qt::DashLine : Qt::SolidLine);
    p.setPen(pen);
    if (link.elbowX > 0) {
      // To the top of the next column, along the gap between the columns.
      const int x = tw(link.elbowX);
      const QPoint from(a.right(), a.center().y()), to(b.left(), b.center().y());
      // Leaves the right edge of the first box, runs across to x, then up or down to the height of
      // the target, and enters its left edge.
      p.drawPolyline(QPolygon{from, QPoint(x, from.y()), QPoint(x, to.y()), to});
    } else {
      // Drops from the centre of the upper box, held 4 pixels inside the sides of the lower one so
      // that it still meets it: with a target from 100 to 200 and a centre at 220, x is 196. The
      // lower box has to be the link's `to`.
      const int x = qBound(b.left() + 4, a.center().x(), b.right() - 4);
      p.drawLine(QPoint(x, a.bottom()), QPoint(x, b.top()));
    }
  }
}

void FrmHelp::keyPressEvent(QKeyEvent* event) {
  // A plain QWidget window does not close on Escape by itself. With a modifier held, the key goes
  // on to the base class.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void FrmHelp::closeEvent(QCloseEvent* event) {
  event->accept();
  // Kept last, and keyPressEvent() returns right after close(), so neither touches a member once
  // the form is unloaded.
  unloadForm<FrmHelp>();
}

}  // namespace chair
