#include "platform/workbook/present.h"

#include <QDateTime>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "platform/ui/settings_store.h"
#include "platform/workbook/xlsx_save.h"

namespace workbook {

QString safeFileBaseName(const QString& baseName) {
  QString s;
  for (QChar c : baseName) {
    if (c.unicode() < 0x20 || c == u'\x7f' || QStringLiteral("/\\:*?\"<>|").contains(c))
      s += u'_';
    else
      s += c;
  }
  s = s.trimmed();
  // Leading dots would hide the file or name a parent folder.
  while (s.startsWith(u'.')) s.remove(0, 1);
  while (s.endsWith(u'.')) s.chop(1);
  s = s.trimmed();
  // Keep the whole name within what file systems allow (255 bytes), with
  // room for the time stamp and counter.
  while (s.toUtf8().size() > 180) s.chop(1);
  if (!s.isEmpty() && s.back().isHighSurrogate()) s.chop(1);
  return s.isEmpty() ? QStringLiteral("export") : s;
}

// The user (setting "exports/open" of the program's settings store) or the
// environment (MEET_EXPORT_NO_OPEN=1) may keep exports from being opened.
static bool openAfterExport() {
  if (qEnvironmentVariable("MEET_EXPORT_NO_OPEN") == QLatin1String("1")) return false;
  if (QCoreApplication::applicationName().isEmpty()) return true;
  return ui::SettingsStore().value(QStringLiteral("exports/open"), true).toBool();
}

bool presentWorkbook(const Workbook& workbook, const QString& programFolder, const QString& baseName,
                     QString* savedPath, QString* error, bool open) {
  if (savedPath) savedPath->clear();
  const QString folder = QDir(programFolder).filePath(QStringLiteral("exports"));
  if (!QDir().mkpath(folder)) {
    if (error) *error = QStringLiteral("无法建立导出文件夹“%1”").arg(QDir::toNativeSeparators(folder));
    return false;
  }
  const QString stem = safeFileBaseName(baseName) + u'_' +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
  QString path;
  for (int n = 1;; ++n) {
    path = QDir(folder).filePath(stem + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) +
                                 QStringLiteral(".xlsx"));
    bool existed = false;
    if (detail::saveXlsx(workbook, path, /*keepExisting=*/true, error, &existed)) break;
    if (!existed || n >= 1000) return false;
  }
  if (savedPath) *savedPath = path;

  if (!open || !openAfterExport()) return true;
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
    if (error)
      *error = QStringLiteral("工作簿已保存到“%1”，但无法用电子表格程序打开它")
                   .arg(QDir::toNativeSeparators(path));
    return false;
  }
  return true;
}

}  // namespace workbook
