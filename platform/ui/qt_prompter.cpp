#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QWindow>

#include <algorithm>
#include <memory>

#include "platform/ui/file_dialog.h"
#include "platform/ui/prompter.h"
#include "platform/ui/window_hold.h"

namespace ui {
namespace {

QString titleOr(const QString& title) {
  return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}

QWidget* owner() { return QApplication::activeWindow(); }

// Room the window manager's title bar takes beside the title: the window's
// icon and its buttons.
constexpr int kTitleBarButtons = 140;
// The widest a prompt's text runs before it wraps: every box fits a
// 1024-pixel-wide screen however long its text.
constexpr int kPromptTextWidth = 640;

QMessageBox::Icon iconOf(MessageKind kind) {
  switch (kind) {
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Critical: return QMessageBox::Critical;
    case MessageKind::Question: return QMessageBox::Question;
    case MessageKind::Plain: break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButton buttonOf(Answer a) {
  switch (a) {
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    case Answer::Cancel: break;
  }
  return QMessageBox::Cancel;
}

// Opens the prompt centred over its window's prompt area, when the window
// has one, instead of over the middle of the window.
void placeOverPromptArea(QDialog& dialog, const QWidget* owner) {
  QWidget* area = owner ? promptArea(owner->window()) : nullptr;
  if (!area || !area->isVisible()) return;
  dialog.adjustSize();
  const QRect over(area->mapToGlobal(QPoint(0, 0)), area->size());
  const QSize size = dialog.size();
  dialog.move(over.center().x() - size.width() / 2,
              std::max(over.top(), over.center().y() - size.height() / 2));
}

// Wraps the prompt's text and keeps the box wide enough to show its title
// with the title bar's buttons beside it.
void fitPrompt(QDialog& dialog) {
  for (QLabel* label : dialog.findChildren<QLabel*>()) {
    if (label->text().isEmpty()) continue;
    label->setWordWrap(true);
    label->setMaximumWidth(kPromptTextWidth);
  }
  QFont titleFont = dialog.font();
  titleFont.setBold(true);
  const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(dialog.windowTitle()) + kTitleBarButtons;
  // A message box sets its own fixed size from its layout's minimum.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
    grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                  1, grid->columnCount());
  else
    dialog.setMinimumWidth(titleWidth);
}

// Every box is the caller's alone, of no parent, and runs through execOver():
// the window it opens over may be let go by whatever its event loop runs, and
// the box is freed once, by its caller.
std::unique_ptr<QMessageBox> messageBox(int icon, const QString& title, const QString& text, int buttons,
                                        QWidget* owner) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Icon(icon), titleOr(title), text,
                                           QMessageBox::StandardButtons(buttons));
  fitPrompt(*box);
  placeOverPromptArea(*box, owner);
  return box;
}

std::unique_ptr<QInputDialog> inputBox(const QString& title, const QString& prompt, QWidget* owner) {
  auto dlg = std::make_unique<QInputDialog>();
  dlg->setWindowTitle(titleOr(title));
  dlg->setLabelText(prompt);
  // The label exists once the dialog has laid out its input mode.
  dlg->setInputMode(QInputDialog::TextInput);
  fitPrompt(*dlg);
  placeOverPromptArea(*dlg, owner);
  return dlg;
}

Answer ask(const QString& text, const QString& title, MessageKind kind, Answer defaultButton,
           bool withCancel) {
  QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
  if (withCancel) buttons |= QMessageBox::Cancel;
  QWidget* over = owner();
  std::unique_ptr<QMessageBox> box = messageBox(iconOf(kind), title, text, buttons, over);
  if (!withCancel && defaultButton == Answer::Cancel) defaultButton = Answer::No;
  box->setDefaultButton(buttonOf(defaultButton));
  // Escape and the close box: No for a Yes/No box, Cancel otherwise.
  box->setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
  switch (execOver(*box, over)) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return withCancel ? Answer::Cancel : Answer::No;
  }
}

std::optional<QString> askText(const QString& prompt, const QString& defaultText,
                               const QString& title, bool masked) {
  QWidget* over = owner();
  std::unique_ptr<QInputDialog> dlg = inputBox(title, prompt, over);
  dlg->setInputMode(QInputDialog::TextInput);
  dlg->setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
  dlg->setTextValue(defaultText);
  if (execOver(*dlg, over) != QDialog::Accepted) return std::nullopt;
  return dlg->textValue();
}

std::optional<QString> pickFile(const QString& title, const QString& filter, const QString& folder,
                                FileDialogMode mode) {
  std::unique_ptr<QFileDialog> dialog(makeFileDialog(nullptr, titleOr(title), filter, folder, mode));
  if (execOver(*dialog, owner()) != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog->selectedFiles();
  if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
  return files.first();
}

}  // namespace

void QtPrompter::message(const QString& text, MessageKind kind, const QString& title) {
  QWidget* over = owner();
  execOver(*messageBox(iconOf(kind), title, text, QMessageBox::Ok, over), over);
}

Answer QtPrompter::question(const QString& text, const QString& title, MessageKind kind,
                            Answer defaultButton) {
  return ask(text, title, kind, defaultButton, false);
}

Answer QtPrompter::questionCancel(const QString& text, const QString& title, MessageKind kind,
                                  Answer defaultButton) {
  return ask(text, title, kind, defaultButton, true);
}

Answer QtPrompter::okCancel(const QString& text, const QString& title, MessageKind kind) {
  QWidget* over = owner();
  std::unique_ptr<QMessageBox> box =
      messageBox(iconOf(kind), title, text, QMessageBox::Ok | QMessageBox::Cancel, over);
  box->button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
  box->button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
  box->setDefaultButton(QMessageBox::Ok);
  box->setEscapeButton(QMessageBox::Cancel);
  return execOver(*box, over) == QMessageBox::Ok ? Answer::Yes : Answer::Cancel;
}

std::optional<QString> QtPrompter::input(const QString& prompt, const QString& defaultText,
                                         const QString& title) {
  return askText(prompt, defaultText, title, false);
}

std::optional<QString> QtPrompter::password(const QString& prompt, const QString& title) {
  return askText(prompt, QString(), title, true);
}

std::optional<QString> QtPrompter::openFile(const QString& title, const QString& filter,
                                            const QString& folder) {
  return pickFile(title, filter, folder, FileDialogMode::Open);
}

std::optional<QString> QtPrompter::saveFile(const QString& title, const QString& filter,
                                            const QString& folder, bool dialogAsksBeforeReplacing) {
  return pickFile(title, filter, folder,
                  dialogAsksBeforeReplacing ? FileDialogMode::SaveAskingFirst : FileDialogMode::Save);
}

std::optional<int> QtPrompter::choose(const QString& prompt, const QStringList& items,
                                      int current, const QString& title) {
  if (items.isEmpty()) return std::nullopt;
  QWidget* over = owner();
  std::unique_ptr<QInputDialog> dlg = inputBox(title, prompt, over);
  dlg->setComboBoxItems(items);
  dlg->setComboBoxEditable(false);
  dlg->setTextValue(items[qBound(0, current, int(items.size()) - 1)]);
  if (execOver(*dlg, over) != QDialog::Accepted) return std::nullopt;
  const QString picked = dlg->textValue();
  // Items may repeat; the preselected one wins among equals.
  if (current >= 0 && current < items.size() && items[current] == picked) return current;
  const int i = items.indexOf(picked);
  if (i < 0) return std::nullopt;
  return i;
}

namespace {

// The progress dialog: its text, a bar and 取消, which Escape and the close
// box press too while it is offered; once it is taken away they do nothing.
// It has no timer of its own: DialogProgress alone shows it.
class ProgressDialog : public QDialog {
 public:
  explicit ProgressDialog(const QString& text) {
    label_ = new QLabel(text, this);
    label_->setWordWrap(true);
    label_->setMaximumWidth(kPromptTextWidth);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 0);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelled_ = true; });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
    setMinimumWidth(kPromptTextWidth / 2);
  }

  bool cancelClicked() const { return cancelled_; }
  // Clicked, or held down and not yet let go (by the pointer or the space
  // bar): at the point of no return the user has said stop either way.
  bool cancelPressed() const { return cancelled_ || (cancel_ && cancel_->isDown()); }
  bool offersCancel() const { return cancel_ != nullptr; }

  void withdrawCancel() {
    label_->setText(kNoCancelText);
    // Gone, not hidden: nothing can press it any more.
    delete cancel_;
    cancel_ = nullptr;
  }

  void setProgress(qint64 done, qint64 total) {
    if (total > 0) {
      bar_->setRange(0, kScale);
      bar_->setValue(int(std::clamp<qint64>(done, 0, total) * kScale / total));
    } else if (bar_->maximum() != 0) {
      bar_->setRange(0, 0);
    }
  }

  void reject() override {
    if (cancel_) cancelled_ = true;
  }

 private:
  static constexpr int kScale = 1000;
  QLabel* label_;
  QProgressBar* bar_;
  QPushButton* cancel_;
  bool cancelled_ = false;
};

// The dialog is shown by the time the work has taken, not by an estimate of
// what is left: a read whose total is not known has none.
//
// The dialog is the work's alone: a child of its window it would go with the
// window, which the event loop its steps run may close meanwhile. It stays
// above the window all the same, as the window's transient.
class DialogProgress : public Progress {
 public:
  DialogProgress(const QString& text, const QString& title)
      : owner_(owner()), dialog_(std::make_unique<ProgressDialog>(text)) {
    dialog_->setWindowTitle(titleOr(title));
    dialog_->setWindowModality(Qt::ApplicationModal);
    if (owner_) {
      dialog_->winId();
      dialog_->windowHandle()->setTransientParent(owner_->window()->windowHandle());
    }
    clock_.start();
  }
  ~DialogProgress() override {
    if (pointerSet_) QApplication::restoreOverrideCursor();
  }

  bool step(qint64 done, qint64 total) override {
    if (cancelled_) return false;
    showWhenDue();
    if (dialog_->isVisible()) {
      dialog_->setProgress(done, total);
      // The modal dialog keeps clicks and keys from the other windows.
      QApplication::processEvents();
    } else {
      // Not shown yet: nothing may take a click meant for the window.
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    cancelled_ = dialog_->offersCancel() && dialog_->cancelClicked();
    return !cancelled_;
  }

  bool passPointOfNoReturn() override {
    if (cancelled_) return false;
    if (!dialog_->offersCancel()) return true;
    if (dialog_->isVisible()) {
      // A click on 取消 made before this moment may still wait in the queue:
      // it is taken now, or it finds no 取消 at all.
      QApplication::processEvents();
      if (dialog_->cancelPressed()) {
        cancelled_ = true;
        return false;
      }
    }
    dialog_->withdrawCancel();
    // Painted before the work goes on without a step for a while.
    if (dialog_->isVisible()) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
  }

 private:
  void showWhenDue() {
    if (dialog_->isVisible() || clock_.elapsed() < kProgressDelayMs) return;
    placeOverPromptArea(*dialog_, owner_);
    dialog_->show();
    // A busy pointer set by the caller would sit over a dialog that waits
    // for a click.
    if (!pointerSet_) QApplication::setOverrideCursor(Qt::ArrowCursor);
    pointerSet_ = true;
  }

  QPointer<QWidget> owner_;
  std::unique_ptr<ProgressDialog> dialog_;
  QElapsedTimer clock_;
  bool cancelled_ = false;
  bool pointerSet_ = false;
};

}  // namespace

std::unique_ptr<Progress> QtPrompter::progress(const QString& text, const QString& title) {
  return std::make_unique<DialogProgress>(text, title);
}

}  // namespace ui
