#include "platform/workbook/xlsx_save.h"

#include <QDir>

#include "platform/files/whole_file.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/xlsx_writer.h"

namespace workbook {

namespace {

void setError(QString* error, const QString& text) {
  if (error) *error = text;
}

}  // namespace

namespace detail {

bool saveXlsx(const Workbook& book, const QString& path, bool keepExisting, QString* error, bool* existed) {
  if (existed) *existed = false;
  const QString failed = QStringLiteral("保存工作簿“%1”失败：").arg(QDir::toNativeSeparators(path));
  // Written beside the wanted name and moved there whole: a failure never
  // leaves part of a workbook, and a file that stood there stays as it was.
  files::WholeFile out(path, keepExisting ? files::Existing::Keep : files::Existing::Replace);
  QString why;
  bool saved = out.begin();
  if (saved) {
    saved = detail::writeXlsx(book, out, &why);
    if (saved) saved = out.commit();
  }
  if (existed) *existed = out.existed();
  if (saved) return true;
  // The disk's failures name the file themselves.
  setError(error, out.failed() ? out.failureText() : failed + why);
  out.discard();
  return false;
}

}  // namespace detail

bool Workbook::save(const QString& path, QString* error) const {
  return detail::saveXlsx(*this, path, false, error);
}

}  // namespace workbook
