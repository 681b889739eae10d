#pragma once
// Every message box, question, input box and file dialog of the programs goes
// through one process-wide Prompter, so that tests can answer them from a
// script and check the exact texts the user would have seen.
//
//   ui::prompter().message("报名表为空！");
//   if (ui::prompter().question("确认删除全表所有报名运动员吗?") != ui::Answer::Yes) return;
//   std::optional<QString> n = ui::prompter().input("请输入行数", "1", "添加报名行");
//
// A prompt without a title of its own carries the program's title (the
// application's display name).
#include <QString>
#include <QStringList>
#include <QVector>

class QWidget;

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace ui {

// Icon of a message box or question. Plain shows no icon.
enum class MessageKind { Plain, Information, Warning, Critical, Question };

// The button a question was answered with. Escape or the close box of a
// Yes/No question gives No; of a Yes/No/Cancel question, Cancel.
enum class Answer { Yes, No, Cancel };

// What kind of prompt was shown (kept in ScriptedPrompter's record).
enum class PromptKind {
  Message,        // OK button only
  Question,       // Yes / No
  QuestionCancel, // Yes / No / Cancel
  OkCancel,       // 确定 / 取消
  Input,          // input box with a default text
  Password,       // masked input box
  OpenFile,       // open-file dialog
  SaveFile,       // save-file dialog
  Choose,         // pick one item of a list
  Progress        // a long piece of work shown in progress, with 取消 until its point of no return
};

// A long piece of work in progress (a file read, an import), shown to the
// user as a modal progress dialog with a 取消 button. Made by
// Prompter::progress(); the dialog closes when the object is destroyed.
//
//   std::unique_ptr<ui::Progress> shown = ui::prompter().progress("正在读取“报名.xlsx”……");
//   reader.read(path, &error, shown->callback());   // the reader calls step() between pieces
//
// The work calls step() between its pieces, every few hundred milliseconds
// at most apart, from the thread of the windows (never from another
// thread). step() lets the windows paint and take the dialog's 取消 (only
// the dialog: the rest of the program's windows take no clicks or keys
// while it runs). Once 取消 is pressed, step() returns false, now and at
// every later call: the work then stops, keeps nothing of what it did and
// tells the user nothing more (the user asked it to stop). The dialog shows
// itself only once the work has run for kProgressDelayMs, so that a quick
// read flashes nothing; while it shows, the pointer over the program is the
// usual one, whoever set a busy one.
//
// Work that ends in something it cannot undo (a commit) calls
// passPointOfNoReturn() just before it: 取消 is heard up to there and is
// not offered after.
class Progress {
 public:
  virtual ~Progress() = default;
  // `done` of `total` (any unit; total <= 0 when it is not known, which
  // shows a busy bar). False once the user has cancelled.
  virtual bool step(qint64 done, qint64 total) = 0;
  // Takes every 取消 given so far, a click still waiting to be handled and
  // a press on 取消 not yet let go among them: false when there is one, and
  // the work then stops and keeps nothing, as after a step that said stop.
  // Otherwise the dialog takes its 取消 away and says kNoCancelText until it
  // closes, and every later step() returns true: those steps only keep the
  // windows painted while the work finishes.
  virtual bool passPointOfNoReturn() = 0;
  // step() as a callback, for a reader that takes one. The Progress must
  // outlive the callback's use.
  std::function<bool(qint64, qint64)> callback() {
    return [this](qint64 done, qint64 total) { return step(done, total); };
  }
};

// What the progress dialog says once the work has passed its point of no
// return.
inline const QString kNoCancelText = QStringLiteral("正在写入，已不能取消……");

// How long a piece of work runs before its progress dialog shows.
inline constexpr int kProgressDelayMs = 500;

class Prompter {
 public:
  virtual ~Prompter() = default;

  // A modal message box with an OK button.
  virtual void message(const QString& text, MessageKind kind = MessageKind::Plain,
                       const QString& title = {}) = 0;

  // Yes/No question; the result is Yes or No. `defaultButton` is the button
  // that Enter presses (Yes or No).
  virtual Answer question(const QString& text, const QString& title = {},
                          MessageKind kind = MessageKind::Plain,
                          Answer defaultButton = Answer::Yes) = 0;

  // Yes/No/Cancel question; Escape and the close box give Cancel.
  virtual Answer questionCancel(const QString& text, const QString& title = {},
                                MessageKind kind = MessageKind::Plain,
                                Answer defaultButton = Answer::Yes) = 0;

  // Question with the buttons 确定 and 取消: Yes for 确定; Cancel for 取消,
  // Escape and the close box.
  virtual Answer okCancel(const QString& text, const QString& title = {},
                          MessageKind kind = MessageKind::Plain) = 0;

  // Input box. The text as typed (OK), or nullopt when cancelled. Callers
  // that treat Cancel like an empty answer write `.value_or(QString())`.
  virtual std::optional<QString> input(const QString& prompt, const QString& defaultText = {},
                                       const QString& title = {}) = 0;

  // Input box whose typing is masked (passwords). nullopt when cancelled.
  virtual std::optional<QString> password(const QString& prompt, const QString& title = {}) = 0;

  // Open-file dialog. `filter` in Qt form, e.g. "Excel 文件 (*.xlsx *.xls);;所有文件 (*)".
  // `folder` is where the dialog starts (a folder, or a file path to preselect);
  // empty or relative, the program's folder or the one last chosen in a
  // dialog of the same title (see ui::dialogStartPath).
  // The chosen path, or nullopt when cancelled or no name was given.
  virtual std::optional<QString> openFile(const QString& title, const QString& filter,
                                          const QString& folder = {}) = 0;

  // Save-file dialog; `folder` may hold a suggested file name. The caller asks
  // before replacing an existing file, unless `dialogAsksBeforeReplacing`
  // has the dialog ask. nullopt when cancelled.
  virtual std::optional<QString> saveFile(const QString& title, const QString& filter,
                                          const QString& folder = {},
                                          bool dialogAsksBeforeReplacing = false) = 0;

  // Lets the user pick one of `items` (e.g. a workbook's sheets); `current`
  // is preselected. The index picked, or nullopt when cancelled.
  virtual std::optional<int> choose(const QString& prompt, const QStringList& items,
                                    int current = 0, const QString& title = {}) = 0;

  // A progress dialog for a long piece of work, labelled `text` (see
  // Progress). Never null.
  virtual std::unique_ptr<Progress> progress(const QString& text, const QString& title = {}) = 0;
};

// The prompter in use. Until setPrompter() installs another, the Qt one.
Prompter& prompter();

// Installs `p` (not owned; nullptr reinstalls the Qt one) and returns the
// previous one.
Prompter* setPrompter(Prompter* p);

// The part of `window` its prompts open over, so that they leave the rest of
// the window in view (the main window keeps its lane panel visible while it
// asks). Without one a prompt opens centred on its window.
void setPromptArea(QWidget* window, QWidget* area);
QWidget* promptArea(const QWidget* window);

// Real dialogs. The title of a prompt without one is the application's
// display name; standard buttons carry the translation installed by
// setupApplication(). Dialogs open over the active window, of no parent, and
// hold every window of the program until they are answered (ui::execOver).
class QtPrompter : public Prompter {
 public:
  void message(const QString& text, MessageKind kind = MessageKind::Plain,
               const QString& title = {}) override;
  Answer question(const QString& text, const QString& title = {},
                  MessageKind kind = MessageKind::Plain,
                  Answer defaultButton = Answer::Yes) override;
  Answer questionCancel(const QString& text, const QString& title = {},
                        MessageKind kind = MessageKind::Plain,
                        Answer defaultButton = Answer::Yes) override;
  Answer okCancel(const QString& text, const QString& title = {},
                  MessageKind kind = MessageKind::Plain) override;
  std::optional<QString> input(const QString& prompt, const QString& defaultText = {},
                               const QString& title = {}) override;
  std::optional<QString> password(const QString& prompt, const QString& title = {}) override;
  std::optional<QString> openFile(const QString& title, const QString& filter,
                                  const QString& folder = {}) override;
  std::optional<QString> saveFile(const QString& title, const QString& filter,
                                  const QString& folder = {},
                                  bool dialogAsksBeforeReplacing = false) override;
  std::optional<int> choose(const QString& prompt, const QStringList& items, int current = 0,
                            const QString& title = {}) override;
  std::unique_ptr<Progress> progress(const QString& text, const QString& title = {}) override;
};

// For tests: answers come from queues filled beforehand, every prompt is
// recorded. Each kind of answer has its own queue, consumed in order:
//   - questions: answerYes/No/Cancel (Cancel given to a Yes/No question
//     counts as No; No given to an OK/Cancel question counts as Cancel); unscripted, a question gets defaultAnswer() (Yes unless
//     changed), which is recorded like any other answer;
//   - input and password boxes: answerText / cancelText; unscripted: cancel;
//   - file dialogs: answerFile / cancelFile; unscripted: cancel;
//   - lists: answerChoice(index) / cancelChoice; unscripted: cancel;
//   - progress dialogs: cancelProgressAt(n) presses 取消 on the next one
//     at its n-th step (from 1; its step() returns false from then on); a
//     press scripted for the step after the last one before the point of
//     no return is heard there, as a click waiting in the queue is, and
//     one scripted for later finds no 取消 and is not heard;
//     finishProgress lets the next one run to its end; unscripted: run to
//     the end. Each is recorded when made, in progresses() (not among the
//     prompts: it asks nothing), its answer "Cancel" once cancelled, with
//     the steps it was told in `steps` and those told before its point of
//     no return in `stepsWithCancel`.
class ScriptedPrompter : public Prompter {
 public:
  struct Record {
    PromptKind kind;
    MessageKind icon = MessageKind::Plain;
    QString text;    // message, question or prompt text; a file dialog's title
    QString title;   // as passed (empty when the caller gave none)
    QString answer;  // "Yes"/"No"/"Cancel", the text or path given, the index chosen; "" for OK
    bool cancelled = false;  // input, file or list cancelled
    QString defaultText;     // input box: its default text
    QString filter;          // file dialogs: the filter
    QString folder;          // file dialogs: where they start
    QStringList items;       // list choice: the items offered
    int steps = 0;           // progress: how many times step() was called
    int stepsWithCancel = -1;  // progress: steps before it passed its point of no return; -1: never passed
  };

  // Scripting.
  ScriptedPrompter& answerYes();
  ScriptedPrompter& answerNo();
  ScriptedPrompter& answerCancel();
  ScriptedPrompter& answer(Answer a);
  ScriptedPrompter& answerText(const QString& text);
  ScriptedPrompter& cancelText();
  ScriptedPrompter& answerFile(const QString& path);
  ScriptedPrompter& cancelFile();
  ScriptedPrompter& answerChoice(int index);
  ScriptedPrompter& cancelChoice();
  ScriptedPrompter& cancelProgressAt(int step);
  ScriptedPrompter& finishProgress();
  void setDefaultAnswer(Answer a) { defaultAnswer_ = a; }
  Answer defaultAnswer() const { return defaultAnswer_; }

  // What was shown, in order.
  const QVector<Record>& prompts() const { return records_; }
  // Just the texts of prompts(), in order.
  QStringList texts() const;
  // The last record (an empty Message record when nothing was shown).
  Record last() const;
  // The progress dialogs made, in order.
  const QVector<Record>& progresses() const { return progresses_; }
  // Answers scripted but not yet consumed, all queues together.
  int pendingAnswers() const;
  // Forgets the records and every scripted answer not yet consumed.
  void clear();

  void message(const QString& text, MessageKind kind = MessageKind::Plain,
               const QString& title = {}) override;
  Answer question(const QString& text, const QString& title = {},
                  MessageKind kind = MessageKind::Plain,
                  Answer defaultButton = Answer::Yes) override;
  Answer questionCancel(const QString& text, const QString& title = {},
                        MessageKind kind = MessageKind::Plain,
                        Answer defaultButton = Answer::Yes) override;
  Answer okCancel(const QString& text, const QString& title = {},
                  MessageKind kind = MessageKind::Plain) override;
  std::optional<QString> input(const QString& prompt, const QString& defaultText = {},
                               const QString& title = {}) override;
  std::optional<QString> password(const QString& prompt, const QString& title = {}) override;
  std::optional<QString> openFile(const QString& title, const QString& filter,
                                  const QString& folder = {}) override;
  std::optional<QString> saveFile(const QString& title, const QString& filter,
                                  const QString& folder = {},
                                  bool dialogAsksBeforeReplacing = false) override;
  std::optional<int> choose(const QString& prompt, const QStringList& items, int current = 0,
                            const QString& title = {}) override;
  std::unique_ptr<Progress> progress(const QString& text, const QString& title = {}) override;

 private:
  class ScriptedProgress;
  Answer nextAnswer();
  std::optional<QString> nextText();
  std::optional<QString> nextFile();
  std::optional<int> nextChoice();

  std::deque<Answer> answers_;
  std::deque<std::optional<QString>> texts_;
  std::deque<std::optional<QString>> files_;
  std::deque<std::optional<int>> choices_;
  std::deque<int> progressCancels_;  // the step to cancel at; 0 runs to the end
  Answer defaultAnswer_ = Answer::Yes;
  QVector<Record> records_;
  QVector<Record> progresses_;
};

// Installs a fresh ScriptedPrompter for the life of the guard and puts the
// previous prompter back afterwards.
//   ui::ScopedPrompter sp;  sp->answerNo();  ...;  EXPECT_EQ(sp->texts(), ...);
class ScopedPrompter {
 public:
  ScopedPrompter();
  ~ScopedPrompter();
  ScopedPrompter(const ScopedPrompter&) = delete;
  ScopedPrompter& operator=(const ScopedPrompter&) = delete;

  ScriptedPrompter& operator*() { return scripted_; }
  ScriptedPrompter* operator->() { return &scripted_; }
  ScriptedPrompter& get() { return scripted_; }

 private:
  ScriptedPrompter scripted_;
  Prompter* previous_;
};

}  // namespace ui
