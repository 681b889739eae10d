#pragma once
// Window plumbing that more than one program's windows use: design places in
// twips, controls created named, centring, and transfers run off the window
// thread while the window waits.
#include <QAction>
#include <QList>
#include <QObject>
#include <QPushButton>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "platform/ui/window_hold.h"

class QGroupBox;
class QLabel;
class QWidget;

namespace db {
class Recordset;
class RecordsetModel;
}

namespace common {

// Window geometry is designed in twips; 15 twips make one pixel.
constexpr int tw(int twips) { return twips / 15; }
// Places `w` at (left, top) with size (width, height), all in twips.
void placeTw(QWidget* w, int left, int top, int width, int height);

// A control's place in its window's design, in twips.
struct TwRect {
  int left, top, width, height;
};
void placeTw(QWidget* w, const TwRect& r);

// Sizes `window` so that the area its controls share, below its menu bar
// (what a design size measures), is `width` x `height` pixels: the window
// grows by whatever its menu bar takes. Called on a window not shown yet,
// once its menus are built.
void setAreaSize(QWidget* window, int width, int height);
// The same in twips.
void setAreaSizeTw(QWidget* window, int width, int height);

// Controls are found by name (tests, the proportional layout), so every one
// the window keeps is created named. The constructor gets `args` followed by
// the parent.
template <class W, class... Args>
W* namedChild(QWidget* parent, const char* name, Args&&... args) {
  auto* w = new W(std::forward<Args>(args)..., parent);
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// A named control placed at `r`.
template <class W, class... Args>
W* control(QWidget* parent, const char* name, const TwRect& r, Args&&... args) {
  W* w = namedChild<W>(parent, name, std::forward<Args>(args)...);
  placeTw(w, r);
  return w;
}

// How a label shows its text; the values combine.
enum LabelStyle : unsigned {
  kPlainLabel = 0,
  kWrap = 1,     // long text wraps onto further lines
  kRed = 2,      // the red notices windows carry beside their controls
  kTopLeft = 4,  // text starts at the top left corner
};
// The red notice most windows show: wrapped and red.
constexpr unsigned kNotice = kWrap | kRed;

QLabel* label(QWidget* parent, const char* name, const QString& text, const TwRect& r,
              unsigned style = kPlainLabel);
QPushButton* button(QWidget* parent, const char* name, const QString& caption, const TwRect& r);
// Grows every word-wrapped label of `container` whose design place cuts its
// text to the height the text needs with the program's fonts; the controls
// below it move down by as much and the container's window grows with them,
// so every control keeps its place relative to the others.
void growWrappedLabels(QWidget* container);
// A frame with a title around a group of controls.
QGroupBox* frame(QWidget* parent, const char* name, const QString& title, const TwRect& r);

// A named item of a menu or menu bar, kept in `slot`.
template <class Menu>
QAction* menuItem(Menu* menu, QAction*& slot, const char* name, const QString& caption) {
  slot = menu->addAction(caption);
  slot->setObjectName(QString::fromLatin1(name));
  return slot;
}

// A push button whose caption wraps onto several lines when it is too long
// for the button's width; text() is the caption as given.
class WrapButton : public QPushButton {
  Q_OBJECT
 public:
  explicit WrapButton(const QString& text, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A failed write that no handler could be told about (the grid moving off an
// edited row) is shown to the user.
void reportWriteErrors(db::Recordset& rs, QWidget* owner);

// Reads a shown table again: every row (requery()) or the values of the
// rows it shows (resync()). A read that fails (a disk that fails a page, a
// stick pulled out) is told, naming the file, and the grid keeps the rows it
// showed: a failed read is never a shorter grid. False then.
bool requeryOrTell(db::Recordset& rs);
bool resyncOrTell(db::Recordset& rs);

// Deletes the bookmarked rows of a grid's recordset, then reads the table
// again. A row the database refuses to delete is reported and the others go.
void deleteRows(db::Recordset& rs, const QList<qint64>& bookmarks);

// Asks "确认要删除所选的 <count> <what>吗?" (titled "Edit records" unless
// `title` is given); true on Yes.
bool confirmDeletion(int count, const QString& what, const QString& title = QStringLiteral("Edit records"));
// Deletes the rows selected in a grid once the user agrees; `what` names them
// for the question ("个单位").
void deleteSelectedRows(const db::RecordsetModel& model, db::Recordset& rs, const QString& what,
                        const QString& title = QStringLiteral("Edit records"));

// The port state label of a station's message panel: its text in `colour` on
// the panel's pale yellow.
void setStateLabel(QLabel* label, const char* text, const QColor& colour);

// Waits `ms` while the window stays live (received messages still show).
void waitLive(int ms);

// Centres the window, frame included, in its screen's available area:
// top = (area height - window height) / 2, left likewise.
void centreOnScreen(QWidget* window);
// Centres the window on another one, kept on that one's screen.
void centreOn(QWidget* window, const QWidget* owner);
// Brings a window up the way a menu command shows it: back from minimised (a
// maximised one stays maximised), shown, in front and, unless `activate` is
// false, active.
void bringUp(QWidget* window, bool activate = true);
// Makes `owner` own the top-level `window`: the window stays above its owner,
// goes with it, and when first shown without a place of its own (nothing moved
// it) it opens centred on its owner.
void ownWindow(QWidget* window, QWidget* owner);

// What a close asked while a transfer runs is told.
inline const QString kTransferRefusal = QStringLiteral("正在与服务器传送数据，请等传送结束后再关闭。");

// Runs blocking work (a transfer) on Qt's thread pool and hands its result
// to the window thread. While one runs the window is told it is busy, so it
// can disable its buttons; the wait cursor shows meanwhile. The work holds
// the program's windows as a send does (ui::WindowHold): a close asked
// meanwhile is refused and the official told `refusal`, and the system's end
// of the program waits for it. The hold ends before the outcome is handled,
// so a close is taken again once the transfer is over. Work still running
// when its BackgroundRun goes finishes unseen (the program's end waits for
// Qt's pool).
class BackgroundRun : public QObject {
  Q_OBJECT
 public:
  // `setBusy` is called with true before the work starts and with false
  // before its outcome is handled.
  BackgroundRun(QObject* owner, std::function<void(bool)> setBusy);
  ~BackgroundRun() override;

  bool busy() const { return busy_; }

  template <class T>
  void run(std::function<T()> work, std::function<void(const T&)> then,
           const QString& refusal = kTransferRefusal) {
    setBusy(true, refusal);
    auto result = std::make_shared<std::optional<T>>();
    start([work = std::move(work), result] { result->emplace(work()); },
          [this, result, then = std::move(then)] {
            const T outcome = std::move(**result);
            setBusy(false);
            then(outcome);
            // The outcome may have started the next transfer.
            if (!busy_) emit done();
          });
  }

 signals:
  // A run ended and its outcome has been handled, with no further run started.
  void done();

 protected:
  bool event(QEvent* e) override;

 private:
  struct Mailbox;
  class Task;
  // `work` runs on the pool; `finish` then runs on this object's thread,
  // unless this object is gone by then.
  void start(std::function<void()> work, std::function<void()> finish);
  void setBusy(bool on, const QString& refusal = {});

  std::function<void(bool)> setBusy_;
  bool busy_ = false;
  std::unique_ptr<ui::WindowHold> hold_;
  std::shared_ptr<Mailbox> mailbox_;
  quint64 lastRun_ = 0;
  std::map<quint64, std::function<void()>> finishes_;
};

}  // namespace common
