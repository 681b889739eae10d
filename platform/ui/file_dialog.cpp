#include "platform/ui/file_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

#include "platform/ui/program_folder.h"

namespace ui {
namespace {

// The file system model dates its files in the machine's locale and names
// their types in English; this shows both in the program's language.
class LocalTexts : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    constexpr int kTypeColumn = 2, kModifiedColumn = 3;
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (role == Qt::DisplayRole && files) {
      const QModelIndex source = mapToSource(index);
      if (index.column() == kModifiedColumn)
        return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
      // The type names come untranslated from the desktop's icon provider.
      if (index.column() == kTypeColumn) {
        if (files->isDir(source)) return QStringLiteral("文件夹");
        const QString suffix = files->fileInfo(source).suffix();
        return suffix.isEmpty() ? QStringLiteral("文件") : suffix + QStringLiteral(" 文件");
      }
    }
    return QIdentityProxyModel::data(index, role);
  }
};

QHash<QString, QString>& lastFolders() {
  static QHash<QString, QString> folders;
  return folders;
}

}  // namespace

QString dialogStartPath(const QString& title, const QString& suggested, FileDialogMode mode) {
  const QString last = lastFolders().value(title);
  const bool lastStands = !last.isEmpty() && QFileInfo(last).isDir();
  // A file the caller names is its own memory of the last choice; a folder
  // it names is only where to begin.
  if (!suggested.isEmpty() && QDir::isAbsolutePath(suggested))
    return lastStands && QFileInfo(suggested).isDir() ? last : suggested;
  QString folder = last;
  if (!lastStands) {
    folder = programFolder(QCoreApplication::applicationName());
    if (mode != FileDialogMode::Open) {
      const QString exports = QDir(folder).filePath(QStringLiteral("exports"));
      if (QDir().mkpath(exports)) folder = exports;
    }
  }
  return suggested.isEmpty() ? folder : QDir(folder).filePath(suggested);
}

void rememberDialogChoice(const QString& title, const QString& chosen) {
  if (chosen.isEmpty()) return;
  lastFolders().insert(title, QFileInfo(chosen).absolutePath());
}

QFileDialog* makeFileDialog(QWidget* owner, const QString& title, const QString& filter,
                            const QString& folder, FileDialogMode mode) {
  auto* dialog = new QFileDialog(owner, title, dialogStartPath(title, folder, mode), filter);
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  dialog->setProxyModel(new LocalTexts(dialog));
  // Room for a whole date.
  if (auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView")))
    list->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
  if (mode == FileDialogMode::Open) {
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
  } else {
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // One question before replacing a file, never two.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, mode == FileDialogMode::Save);
  }
  QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                   [title](const QString& file) { rememberDialogChoice(title, file); });
  return dialog;
}

}  // namespace ui
