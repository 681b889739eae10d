// Puts a heat on the results board under a real X server and reports, one
// line each, whether the heat picker ended above the board and active, and
// the board's title with its type size. Run by the awards tests under
// xvfb-run; exits 0 when every check holds.
#include <xcb/xcb.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QWindow>

#include <cstdio>

#include "chair/awards/FrmGG.h"
#include "chair/awards/FrmggX.h"
#include "chair/forms.h"
#include "chair/vozer_module.h"
#include "data/delivered_db.h"
#include "platform/db/database.h"
#include "platform/ui/prompter.h"

namespace {

void settle(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Top-level windows of the screen, bottom first.
QList<xcb_window_t> stackingOrder() {
  QList<xcb_window_t> out;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) return out;
  xcb_connection_t* c = x11->connection();
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
  if (!tree) return out;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) out << children[i];
  free(tree);
  return out;
}

int failures = 0;
void check(bool ok, const char* what) {
  std::printf("%s %s\n", ok ? "ok" : "FAILED", what);
  if (!ok) ++failures;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  QTemporaryDir tmp;
  qputenv("XDG_CONFIG_HOME", (tmp.path() + "/config").toLocal8Bit());
  QApplication app(argc, argv);
  ui::ScriptedPrompter prompts;
  ui::setPrompter(&prompts);

  QString error;
  if (!data::ensureDeliveredDatabase(tmp.path(), data::DeliveredDb::Chair, &error)) {
    std::printf("FAILED database: %s\n", qPrintable(error));
    return 2;
  }
  chair::vz().connString = QDir(tmp.path()).filePath(data::deliveredFileName(data::DeliveredDb::Chair));
  for (const char* heat : {"1", "2"})
    db::Database::execute(chair::vz().connString,
                          "insert into 比赛进程 (小组序号, 项目码, 组码, 属性, 姓名1, 成绩1) values (?, '100米', "
                          "'男甲', '决赛', '张三', '12.5')",
                          {QString::fromLatin1(heat)});

  chair::FrmGG& bar = chair::showForm<chair::FrmGG>();
  settle(300);
  // The first showing brings the board up; the second finds it there.
  for (int showing = 0; showing < 2; ++showing) {
    bar.CmbxiaozuHao->setCurrentIndex(showing);
    bar.ggShow();
    settle(800);
    chair::FrmggX* board = chair::loadedForm<chair::FrmggX>();
    if (!board) {
      check(false, "board shown");
      break;
    }
    const QList<xcb_window_t> order = stackingOrder();
    const qsizetype barAt = order.indexOf(xcb_window_t(bar.winId()));
    const qsizetype boardAt = order.indexOf(xcb_window_t(board->winId()));
    check(barAt >= 0 && boardAt >= 0 && barAt > boardAt, showing ? "bar above board, second showing"
                                                                 : "bar above board, first showing");
    check(QGuiApplication::focusWindow() == bar.windowHandle(),
          showing ? "bar active, second showing" : "bar active, first showing");
    check(board->Label1->text() == QStringLiteral("比赛成绩公告") && board->Label1->isVisible() &&
              board->Label1->font().pointSizeF() >= 30 && board->Label1->height() >= 40,
          "board title in large type");
  }
  chair::unloadAllForms();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ui::setPrompter(nullptr);
  return failures == 0 ? 0 : 1;
}
