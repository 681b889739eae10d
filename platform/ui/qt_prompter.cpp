#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

#include "platform/ui/file_dialog.h"
#include "platform/ui/prompter.h"

namespace ui {
namespace {

QString titleOr(const QString& title) {
  return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}

QWidget* owner() { return QApplication::activeWindow(); }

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

Answer ask(const QString& text, const QString& title, MessageKind kind, Answer defaultButton,
           bool withCancel) {
  QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
  if (withCancel) buttons |= QMessageBox::Cancel;
  QMessageBox box(iconOf(kind), titleOr(title), text, buttons, owner());
  if (!withCancel && defaultButton == Answer::Cancel) defaultButton = Answer::No;
  box.setDefaultButton(buttonOf(defaultButton));
  // Escape and the close box: No for a Yes/No box, Cancel otherwise.
  box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
  switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return withCancel ? Answer::Cancel : Answer::No;
  }
}

std::optional<QString> askText(const QString& prompt, const QString& defaultText,
                               const QString& title, bool masked) {
  QInputDialog dlg(owner());
  dlg.setWindowTitle(titleOr(title));
  dlg.setLabelText(prompt);
  dlg.setInputMode(QInputDialog::TextInput);
  dlg.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
  dlg.setTextValue(defaultText);
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  return dlg.textValue();
}

std::optional<QString> pickFile(const QString& title, const QString& filter, const QString& folder,
                                FileDialogMode mode) {
  std::unique_ptr<QFileDialog> dialog(makeFileDialog(owner(), titleOr(title), filter, folder, mode));
  if (dialog->exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog->selectedFiles();
  if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
  return files.first();
}

}  // namespace

void QtPrompter::message(const QString& text, MessageKind kind, const QString& title) {
  QMessageBox box(iconOf(kind), titleOr(title), text, QMessageBox::Ok, owner());
  box.exec();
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
  QMessageBox box(iconOf(kind), titleOr(title), text, QMessageBox::Ok | QMessageBox::Cancel, owner());
  box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
  box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Ok ? Answer::Yes : Answer::Cancel;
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
  bool ok = false;
  const QString picked = QInputDialog::getItem(owner(), titleOr(title), prompt, items,
                                               qBound(0, current, int(items.size()) - 1),
                                               false, &ok);
  if (!ok) return std::nullopt;
  // Items may repeat; the preselected one wins among equals.
  if (current >= 0 && current < items.size() && items[current] == picked) return current;
  const int i = items.indexOf(picked);
  if (i < 0) return std::nullopt;
  return i;
}

}  // namespace ui
