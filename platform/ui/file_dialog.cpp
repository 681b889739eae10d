#include "platform/ui/file_dialog.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace ui {
namespace {

// The file system model dates its files in the machine's locale; this shows
// them in the program's.
class LocalDates : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    constexpr int kModifiedColumn = 3;
    if (role == Qt::DisplayRole && index.column() == kModifiedColumn)
      if (auto* files = qobject_cast<QFileSystemModel*>(sourceModel()))
        return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
    return QIdentityProxyModel::data(index, role);
  }
};

}  // namespace

QFileDialog* makeFileDialog(QWidget* owner, const QString& title, const QString& filter,
                            const QString& folder, FileDialogMode mode) {
  auto* dialog = new QFileDialog(owner, title, folder, filter);
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  dialog->setProxyModel(new LocalDates(dialog));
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
