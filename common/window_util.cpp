#include "common/window_util.h"

#include <QApplication>
#include <QColor>
#include <QEventLoop>
#include <QTimer>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QRunnable>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QThreadPool>
#include <QWidget>

#include <algorithm>
#include <mutex>

#include "common/proportional_layout.h"
#include "platform/hand_over.h"
#include "platform/db/recordset.h"
#include "platform/db/recordset_model.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"
#include "platform/ui/window_rules.h"

namespace common {

void placeTw(QWidget* w, int left, int top, int width, int height) {
  w->setGeometry(tw(left), tw(top), tw(width), tw(height));
}

void placeTw(QWidget* w, const TwRect& r) { placeTw(w, r.left, r.top, r.width, r.height); }

void setAreaSize(QWidget* window, int width, int height) {
  window->resize(width, height);
  // The area as the window lays it out, whatever its bars take; the window
  // then grows by what the area lacks.
  if (QLayout* layout = window->layout()) {
    layout->invalidate();
    layout->activate();
  }
  const QWidget* area = layoutRoot(window);
  window->resize(2 * width - area->width(), 2 * height - area->height());
}

void setAreaSizeTw(QWidget* window, int width, int height) { setAreaSize(window, tw(width), tw(height)); }

QLabel* label(QWidget* parent, const char* name, const QString& text, const TwRect& r, unsigned style) {
  auto* l = control<QLabel>(parent, name, r, text);
  if (style & kWrap) l->setWordWrap(true);
  if (style & kRed) l->setStyleSheet(QStringLiteral("color: red;"));
  if (style & kTopLeft) l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return l;
}

void growWrappedLabels(QWidget* container) {
  int grown = 0;
  // Top to bottom, so a label pushed down by one above is measured where it lands.
  QList<QLabel*> labels = container->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  std::sort(labels.begin(), labels.end(), [](const QLabel* a, const QLabel* b) { return a->y() < b->y(); });
  for (QLabel* l : labels) {
    if (!l->wordWrap() || l->text().isEmpty()) continue;
    // The controls below the label; the first of them may already cover
    // the label's foot.
    const int middle = l->y() + l->height() / 2;
    QList<QWidget*> below;
    int room = l->height();
    for (QObject* o : container->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (!w || w == l || w->isWindow() || w->y() < middle) continue;
      below << w;
      if (w->x() < l->x() + l->width() && l->x() < w->x() + w->width()) room = std::min(room, w->y() - l->y());
    }
    const int needed = l->heightForWidth(l->width());
    if (needed <= room) continue;
    for (QWidget* w : below) w->move(w->x(), w->y() + needed - room);
    l->resize(l->width(), std::max(l->height(), needed));
    grown += needed - room;
  }
  if (grown == 0) return;
  QWidget* window = container->window();
  if (window != container) container->resize(container->width(), container->height() + grown);
  window->resize(window->width(), window->height() + grown);
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const TwRect& r) {
  return control<QPushButton>(parent, name, r, caption);
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& title, const TwRect& r) {
  return control<QGroupBox>(parent, name, r, title);
}

void reportWriteErrors(db::Recordset& rs, QWidget* owner) {
  QObject::connect(&rs, &db::Recordset::errorOccurred, owner,
                   [](const QString& text) { ui::prompter().message(text, ui::MessageKind::Warning); });
}

bool requeryOrTell(db::Recordset& rs) {
  if (rs.requery()) return true;
  ui::prompter().message(rs.lastError(), ui::MessageKind::Warning);
  return false;
}

bool resyncOrTell(db::Recordset& rs) {
  if (rs.resync()) return true;
  ui::prompter().message(rs.lastError(), ui::MessageKind::Warning);
  return false;
}

void deleteRows(db::Recordset& rs, const QList<qint64>& bookmarks) {
  // One transaction for all the rows: a refused row stays and is told, the
  // others go together, and thousands of rows take one write to disk.
  const bool grouped = bookmarks.size() > 1 && rs.transaction();
  for (const QString& refusal : rs.deleteRows(bookmarks)) ui::prompter().message(refusal, ui::MessageKind::Warning);
  if (grouped && !rs.commit()) {
    const QString error = rs.lastError();
    rs.rollback();
    ui::prompter().message(QStringLiteral("删除失败，没有删除任何行：") + error, ui::MessageKind::Warning);
  }
  requeryOrTell(rs);
}

bool confirmDeletion(int count, const QString& what, const QString& title) {
  return ui::prompter().question(QStringLiteral("确认要删除所选的 ") + basic::Str(count) + QLatin1Char(' ') + what +
                                     QStringLiteral("吗?"),
                                 title) == ui::Answer::Yes;
}

void deleteSelectedRows(const db::RecordsetModel& model, db::Recordset& rs, const QString& what,
                        const QString& title) {
  const QList<db::Bookmark> rows = model.selectedBookmarks();
  if (rows.isEmpty() || !confirmDeletion(rows.size(), what, title)) return;
  deleteRows(rs, rows);
}

WrapButton::WrapButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

QSize WrapButton::sizeHint() const { return QPushButton::sizeHint(); }

void WrapButton::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton opt;
  initStyleOption(&opt);
  opt.text.clear();
  p.drawControl(QStyle::CE_PushButton, opt);
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  p.drawText(rect().adjusted(4, 2, -4, -2), Qt::AlignCenter | Qt::TextWordWrap, text());
}

namespace {
// The window's size with its frame, before the window system has framed it too.
QSize outerSize(const QWidget* window) { return window->size().grownBy(ui::frameMarginsOf(window)); }
}  // namespace

void centreOnScreen(QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize size = outerSize(window);
  window->move(area.left() + std::max(0, (area.width() - size.width()) / 2),
               area.top() + std::max(0, (area.height() - size.height()) / 2));
}

void centreOn(QWidget* window, const QWidget* owner) {
  if (!owner) return centreOnScreen(window);
  const QRect frame = owner->frameGeometry();
  const QSize size = outerSize(window);
  QPoint topLeft(frame.left() + (frame.width() - size.width()) / 2,
                 frame.top() + (frame.height() - size.height()) / 2);
  // Never pushed off the owner's screen.
  if (QScreen* screen = owner->screen()) {
    const QRect area = screen->availableGeometry();
    topLeft.setX(qBound(area.left(), topLeft.x(), std::max(area.left(), area.right() + 1 - size.width())));
    topLeft.setY(qBound(area.top(), topLeft.y(), std::max(area.top(), area.bottom() + 1 - size.height())));
  }
  window->move(topLeft);
}

void bringUp(QWidget* window, bool activate) {
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  if (activate) window->activateWindow();
}

namespace {
// Places an owned window on its first show unless something placed it.
class OwnedPlacement : public QObject {
 public:
  OwnedPlacement(QWidget* window, QWidget* owner) : QObject(window), window_(window), owner_(owner) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show && !window_->testAttribute(Qt::WA_Moved))
      centreOn(window_, owner_);
    return false;
  }

 private:
  QWidget* window_;
  QPointer<QWidget> owner_;
};
}  // namespace

void ownWindow(QWidget* window, QWidget* owner) {
  if (!window || !owner || window == owner) return;
  // The window's own type and hints stay; only its owner changes.
  window->setParent(owner, window->windowFlags() | Qt::Window);
  window->installEventFilter(new OwnedPlacement(window, owner));
}

// Where a task on the pool tells its end: this object while it lives.
struct BackgroundRun::Mailbox {
  std::mutex mutex;
  BackgroundRun* owner = nullptr;  // under mutex
};

namespace {
struct RunEnded : QEvent {
  explicit RunEnded(quint64 run) : QEvent(type()), run(run) {}
  static QEvent::Type type() {
    static const auto registered = QEvent::Type(QEvent::registerEventType());
    return registered;
  }
  const quint64 run;
};
}  // namespace

// The task's end is told with an event made on the owner's thread: what Qt
// hands back across the threads was written there, and everything the work
// did is told to ThreadSanitizer as handed over with it (platform/hand_over.h).
class BackgroundRun::Task : public QRunnable {
 public:
  Task(std::shared_ptr<Mailbox> mailbox, quint64 run, std::function<void()> work)
      : mailbox_(std::move(mailbox)), ended_(new RunEnded(run)), work_(std::move(work)) {}
  ~Task() override { delete ended_; }

  void run() override {
    platform::tookOver(this);
    {
      // What the work holds goes here, before the owner hears of its end.
      const std::function<void()> work = std::move(work_);
      work();
    }
    RunEnded* ended = std::exchange(ended_, nullptr);
    platform::handOver(ended);
    // Posted under the lock: the owner cannot go between the look and the post.
    std::lock_guard lock(mailbox_->mutex);
    if (mailbox_->owner)
      QCoreApplication::postEvent(mailbox_->owner, ended);
    else
      delete ended;
  }

 private:
  std::shared_ptr<Mailbox> mailbox_;
  RunEnded* ended_;
  std::function<void()> work_;
};

BackgroundRun::BackgroundRun(QObject* owner, std::function<void(bool)> setBusy)
    : QObject(owner), setBusy_(std::move(setBusy)), mailbox_(std::make_shared<Mailbox>()) {
  mailbox_->owner = this;
}

BackgroundRun::~BackgroundRun() {
  {
    std::lock_guard lock(mailbox_->mutex);
    mailbox_->owner = nullptr;
  }
  if (busy_) QApplication::restoreOverrideCursor();
}

void BackgroundRun::start(std::function<void()> work, std::function<void()> finish) {
  const quint64 run = ++lastRun_;
  finishes_[run] = std::move(finish);
  auto* task = new Task(mailbox_, run, std::move(work));
  platform::handOver(task);
  QThreadPool::globalInstance()->start(task);
}

bool BackgroundRun::event(QEvent* e) {
  if (e->type() != RunEnded::type()) return QObject::event(e);
  platform::tookOver(e);
  const auto found = finishes_.find(static_cast<const RunEnded*>(e)->run);
  if (found == finishes_.end()) return true;
  const std::function<void()> finish = std::move(found->second);
  finishes_.erase(found);
  finish();
  return true;
}

void BackgroundRun::setBusy(bool on, const QString& refusal) {
  if (on == busy_) return;
  busy_ = on;
  if (on) {
    hold_ = std::make_unique<ui::WindowHold>(qobject_cast<QWidget*>(parent()), refusal);
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    // Ended first: the outcome's own boxes and a close after it are told as
    // any other, and a program asked to end may end once they are.
    hold_.reset();
    QApplication::restoreOverrideCursor();
  }
  if (setBusy_) setBusy_(on);
}

void setStateLabel(QLabel* label, const char* text, const QColor& colour) {
  label->setText(QString::fromUtf8(text));
  label->setStyleSheet(QStringLiteral("QLabel { background-color: rgb(255, 255, 192); color: %1; }")
                           .arg(colour.name()));
}

void waitLive(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace common
