/*
 * Answers prompts from a script queued beforehand instead of opening a dialog, and records what
 * was asked. The chained calls fill five queues (button answers, texts, files, choices, progress
 * outcomes); a prompt that needs an answer takes the front of its queue, fits it to what its box
 * could return and stores a record. Order therefore matters within a queue but not between queues.
 * Progress runs are recorded in a list of their own, which a running progress updates by index as
 * its steps go by.
 */
#include "platform/ui/prompter.h"

#include <algorithm>

namespace ui {
namespace {
QString answerName(Answer a) {
  switch (a) {
    case Answer::Yes: return QStringLiteral("Yes");
    case Answer::No: return QStringLiteral("No");
    case Answer::Cancel: break;
  }
  return QStringLiteral("Cancel");
}
}  // namespace

ScriptedPrompter& ScriptedPrompter::answerYes() { return answer(Answer::Yes); }
ScriptedPrompter& ScriptedPrompter::answerNo() { return answer(Answer::No); }
ScriptedPrompter& ScriptedPrompter::answerCancel() { return answer(Answer::Cancel); }
ScriptedPrompter& ScriptedPrompter::answer(Answer a) {
  answers_.push_back(a);
  return *this;
}
ScriptedPrompter& ScriptedPrompter::answerText(const QString& text) {
  texts_.push_back(text);
  return *this;
}
ScriptedPrompter& ScriptedPrompter::cancelText() {
  texts_.push_back(std::nullopt);
  return *this;
}
ScriptedPrompter& ScriptedPrompter::answerFile(const QString& path) {
  files_.push_back(path);
  return *this;
}
ScriptedPrompter& ScriptedPrompter::cancelFile() {
  files_.push_back(std::nullopt);
  return *this;
}
ScriptedPrompter& ScriptedPrompter::answerChoice(int index) {
  choices_.push_back(index);
  return *this;
}
ScriptedPrompter& ScriptedPrompter::cancelChoice() {
  choices_.push_back(std::nullopt);
  return *this;
}
// Zero is kept for a run that is never cancelled, so the step is raised to at least 1:
// cancelProgressAt(0) cancels at the first step.
ScriptedPrompter& ScriptedPrompter::cancelProgressAt(int step) {
  progressCancels_.push_back(std::max(step, 1));
  return *this;
}
// Holds a place in the queue: finishProgress() followed by cancelProgressAt(3) lets the first run
// finish and cancels the second at its third step.
ScriptedPrompter& ScriptedPrompter::finishProgress() {
  progressCancels_.push_back(0);
  return *this;
}

// Progress texts are absent, as they go to progresses_ and not to records_.
QStringList ScriptedPrompter::texts() const {
  QStringList out;
  for (const Record& r : records_) out << r.text;
  return out;
}

ScriptedPrompter::Record ScriptedPrompter::last() const {
  return records_.isEmpty() ? Record{PromptKind::Message} : records_.last();
}

// Counts the script entries no prompt has taken yet; answers given from defaultAnswer_ do not show
// here.
int ScriptedPrompter::pendingAnswers() const {
  return int(answers_.size() + texts_.size() + files_.size() + choices_.size() + progressCancels_.size());
}

// Drops records and script alike, but defaultAnswer_ stays as it was set.
void ScriptedPrompter::clear() {
  records_.clear();
  answers_.clear();
  texts_.clear();
  files_.clear();
  choices_.clear();
  progressCancels_.clear();
  progresses_.clear();
}

// The three button prompts share this queue. The result, default included, may be one the box
// lacks, so question() and okCancel() convert it before recording.
Answer ScriptedPrompter::nextAnswer() {
  if (answers_.empty()) return defaultAnswer_;
  const Answer a = answers_.front();
  answers_.pop_front();
  return a;
}

// An empty queue and a queued cancelText() give the same result, so an unscripted text prompt
// reads as cancelled.
std::optional<QString> ScriptedPrompter::nextText() {
  if (texts_.empty()) return std::nullopt;
  auto t = texts_.front();
  texts_.pop_front();
  return t;
}

std::optional<QString> ScriptedPrompter::nextFile() {
  if (files_.empty()) return std::nullopt;
  auto f = files_.front();
  files_.pop_front();
  return f;
}

std::optional<int> ScriptedPrompter::nextChoice() {
  if (choices_.empty()) return std::nullopt;
  auto c = choices_.front();
  choices_.pop_front();
  return c;
}

void ScriptedPrompter::message(const QString& text, MessageKind kind, const QString& title) {
  records_.push_back({PromptKind::Message, kind, text, title, QString(), false});
}

// The caller's default button is ignored: with nothing queued, defaultAnswer_ decides.
Answer ScriptedPrompter::question(const QString& text, const QString& title, MessageKind kind,
                                  Answer) {
  Answer a = nextAnswer();
  if (a == Answer::Cancel) a = Answer::No;  // a Yes/No box has no Cancel: Escape gives No
  records_.push_back({PromptKind::Question, kind, text, title, answerName(a), false});
  return a;
}

Answer ScriptedPrompter::questionCancel(const QString& text, const QString& title,
                                        MessageKind kind, Answer) {
  const Answer a = nextAnswer();
  records_.push_back({PromptKind::QuestionCancel, kind, text, title, answerName(a), false});
  return a;
}

// OK is scripted and returned as Yes.
Answer ScriptedPrompter::okCancel(const QString& text, const QString& title, MessageKind kind) {
  Answer a = nextAnswer();
  if (a == Answer::No) a = Answer::Cancel;  // the box has no No
  records_.push_back({PromptKind::OkCancel, kind, text, title, answerName(a), false});
  return a;
}

// The default text is only recorded, never returned by itself; a script that accepts it must queue
// the same text. An empty typed text and a cancel both record an empty answer, and the cancelled
// flag tells them apart.
std::optional<QString> ScriptedPrompter::input(const QString& prompt, const QString& defaultText,
                                               const QString& title) {
  auto t = nextText();
  records_.push_back({PromptKind::Input, MessageKind::Plain, prompt, title, t.value_or(QString()),
                      !t.has_value(), defaultText});
  return t;
}

std::optional<QString> ScriptedPrompter::password(const QString& prompt, const QString& title) {
  auto t = nextText();
  // The typed password is not kept in the record.
  records_.push_back({PromptKind::Password, MessageKind::Plain, prompt, title, QString(),
                      !t.has_value()});
  return t;
}

// A file dialog has no prompt text, so its title fills both fields and shows up in texts().
std::optional<QString> ScriptedPrompter::openFile(const QString& title, const QString& filter,
                                                  const QString& folder) {
  auto f = nextFile();
  records_.push_back({PromptKind::OpenFile, MessageKind::Plain, title, title,
                      f.value_or(QString()), !f.has_value(), QString(), filter, folder});
  return f;
}

// Takes from the same queue as openFile(), so mixed calls must be scripted in the order they run.
std::optional<QString> ScriptedPrompter::saveFile(const QString& title, const QString& filter,
                                                  const QString& folder, bool) {
  auto f = nextFile();
  records_.push_back({PromptKind::SaveFile, MessageKind::Plain, title, title,
                      f.value_or(QString()), !f.has_value(), QString(), filter, folder});
  return f;
}

std::optional<int> ScriptedPrompter::choose(const QString& prompt, const QStringList& items, int,
                                            const QString& title) {
  // The entry is used up even if its index is then rejected: with three items, 0 to 2 are valid
  // and 3 becomes a cancel.
  auto c = nextChoice();
  if (c && (*c < 0 || *c >= items.size())) c.reset();  // a script error reads as cancel
  records_.push_back({PromptKind::Choose, MessageKind::Plain, prompt, title,
                      c ? QString::number(*c) : QString(), !c.has_value(), QString(), QString(),
                      QString(), items});
  return c;
}

// Counts its steps into its record and cancels at the step scripted, while
// 取消 is offered.
class ScriptedPrompter::ScriptedProgress : public Progress {
 public:
  ScriptedProgress(ScriptedPrompter* owner, qsizetype record, int cancelAt)
      : owner_(owner), record_(record), cancelAt_(cancelAt) {}
  bool step(qint64, qint64) override {
    ++steps_;
    if (offered_ && cancelAt_ > 0 && steps_ >= cancelAt_) cancelled_ = true;
    tell();
    return !cancelled_;
  }
  // With a cancel scripted at step 3, two steps done means 2 + 1 >= 3 and the run is cancelled
  // here; with one step done it passes, and step 3 no longer cancels.
  bool passPointOfNoReturn() override {
    if (cancelled_) return false;
    // Passed before: 取消 is gone, and a press scripted since finds none.
    if (!offered_) return true;
    // The press scripted for the next step is a click waiting in the queue.
    if (cancelAt_ > 0 && steps_ + 1 >= cancelAt_) {
      cancelled_ = true;
    } else {
      offered_ = false;
      stepsWithCancel_ = steps_;
    }
    tell();
    return !cancelled_;
  }

 private:
  void tell() {
    // The record may have been cleared since.
    if (record_ >= owner_->progresses_.size()) return;
    Record& r = owner_->progresses_[record_];
    r.steps = steps_;
    r.stepsWithCancel = stepsWithCancel_;
    r.cancelled = cancelled_;
    r.answer = cancelled_ ? QStringLiteral("Cancel") : QString();
  }

  // Not owned; it must outlive this object, because tell() reads it on every report.
  ScriptedPrompter* owner_;
  // An index, not a pointer, since the list may move its records as it grows.
  qsizetype record_;
  int cancelAt_;
  int steps_ = 0;
  // Stays -1 until the point of no return is passed.
  int stepsWithCancel_ = -1;
  bool offered_ = true;
  bool cancelled_ = false;
};

std::unique_ptr<Progress> ScriptedPrompter::progress(const QString& text, const QString& title) {
  int cancelAt = 0;
  if (!progressCancels_.empty()) {
    cancelAt = progressCancels_.front();
    progressCancels_.pop_front();
  }
  // Added before the progress object is made, so that size() - 1 is this run's own record.
  progresses_.push_back({PromptKind::Progress, MessageKind::Plain, text, title, QString(), false});
  return std::make_unique<ScriptedProgress>(this, progresses_.size() - 1, cancelAt);
}

}  // namespace ui
