#pragma once
// A piece of work caught while its commit waits on the disk: the real
// progress dialog (ui::QtPrompter), whose steps run the event loop as the
// programs' do, behind the scripted prompter's records; and a read held on a
// connection of its own, which a commit on another connection waits for.
#include <QTimer>

#include <functional>
#include <memory>

#include "platform/db/database.h"
#include "platform/ui/prompter.h"

namespace testenv {

// Installed for its life in place of the prompter in use. `whileCommitting`,
// when set, runs from a timer that the dialog's own event loop fires at the
// work's first step past its point of no return: the commit's wait, when a
// held read keeps the commit from ending.
class CommitWaitPrompter : public ui::ScriptedPrompter {
 public:
  CommitWaitPrompter() : previous_(ui::setPrompter(this)) {}
  ~CommitWaitPrompter() override { ui::setPrompter(previous_); }
  CommitWaitPrompter(const CommitWaitPrompter&) = delete;
  CommitWaitPrompter& operator=(const CommitWaitPrompter&) = delete;

  std::function<void()> whileCommitting;

  std::unique_ptr<ui::Progress> progress(const QString& text, const QString& title = {}) override {
    ScriptedPrompter::progress(text, title);  // recorded
    return std::make_unique<Shown>(ui::QtPrompter().progress(text, title), whileCommitting);
  }

 private:
  class Shown : public ui::Progress {
   public:
    Shown(std::unique_ptr<ui::Progress> real, std::function<void()> act) : real_(std::move(real)), act_(std::move(act)) {}
    bool step(qint64 done, qint64 total) override {
      if (passed_ && act_) {
        QTimer::singleShot(0, act_);
        act_ = nullptr;
      }
      return real_->step(done, total);
    }
    bool passPointOfNoReturn() override { return passed_ = real_->passPointOfNoReturn(); }

   private:
    std::unique_ptr<ui::Progress> real_;
    std::function<void()> act_;
    bool passed_ = false;
  };

  ui::Prompter* previous_;
};

// A read of `table` on a connection of its own, held until letGo(): a commit
// on another connection waits until then.
class HeldRead {
 public:
  HeldRead(const QString& connString, const QString& table) {
    held_ = db_.open(connString) && db_.transaction() &&
            !db_.select(QStringLiteral("select count(*) from ") + db::Database::quoteName(table)).isEmpty();
  }
  bool held() const { return held_; }
  void letGo() {
    if (held_) db_.rollback();
    held_ = false;
  }

 private:
  db::Database db_;
  bool held_ = false;
};

}  // namespace testenv
