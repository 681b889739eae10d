#pragma once
// Window plumbing that more than one program's windows use: design places in
// twips, controls created named, centring, and transfers run off the window
// thread while the window waits.
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QtConcurrent>

#include <functional>
#include <utility>

class QWidget;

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

// Centres the window on its screen: top = (screen height - window height) / 2,
// left likewise.
void centreOnScreen(QWidget* window);

// Runs blocking work (a transfer) on Qt's thread pool and hands its result
// to the window thread. While one runs the window is told it is busy, so it
// can disable its buttons; the wait cursor shows meanwhile.
class BackgroundRun : public QObject {
  Q_OBJECT
 public:
  // `setBusy` is called with true before the work starts and with false
  // before its outcome is handled.
  BackgroundRun(QObject* owner, std::function<void(bool)> setBusy);
  ~BackgroundRun() override;

  bool busy() const { return busy_; }

  template <class T>
  void run(std::function<T()> work, std::function<void(const T&)> then) {
    setBusy(true);
    auto* watcher = new QFutureWatcher<T>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, then] {
      const T result = watcher->result();
      watcher->deleteLater();
      setBusy(false);
      then(result);
      // The outcome may have started the next transfer.
      if (!busy_) emit done();
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
  }

 signals:
  // A run ended and its outcome has been handled, with no further run started.
  void done();

 private:
  void setBusy(bool on);

  std::function<void(bool)> setBusy_;
  bool busy_ = false;
};

}  // namespace common
