#include "platform/ui/file_dialog.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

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

}  // namespace

QFileDialog* makeFileDialog(QWidget* owner, const QString& title, const QString& filter,
                            const QString& folder, FileDialogMode mode) {
  auto* dialog = new QFileDialog(owner, title, folder, filter);
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  dialog->setProxyModel(new LocalTexts(dialog));
  // Room for a whole date.
  if (auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView")))
    list->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
  if (mode == FileDialogMode::Save) {
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
  } else {
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
  }
  return dialog;
}

}  // namespace ui
