#include "platform/workbook/present.h"

#include <QDateTime>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "platform/ui/prompter.h"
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

namespace {

WorkbookOpener& opener() {
  static WorkbookOpener f;
  return f;
}

// The desktop's program for .xlsx files. xdg-open hands a file over and
// returns before anything has opened it, so where the desktop can be asked
// which program takes workbooks, a machine with none is told apart here.
bool openWithDesktop(const QString& path) {
  const QString mime = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (!xdgMime.isEmpty()) {
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mime});
    if (query.waitForFinished(5000) && query.exitStatus() == QProcess::NormalExit &&
        query.exitCode() == 0 && query.readAllStandardOutput().trimmed().isEmpty())
      return false;
  }
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace

void setWorkbookOpener(WorkbookOpener f) { opener() = std::move(f); }

Presented present(const Workbook& workbook, const QString& programFolder, const QString& baseName,
                  QString* savedPath, QString* error, bool open) {
  if (savedPath) savedPath->clear();
  const QString folder = QDir(programFolder).filePath(QStringLiteral("exports"));
  if (!QDir().mkpath(folder)) {
    if (error) *error = QStringLiteral("无法建立导出文件夹“%1”").arg(QDir::toNativeSeparators(folder));
    return Presented::Failed;
  }
  const QString stem = safeFileBaseName(baseName) + u'_' +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
  QString path;
  for (int n = 1;; ++n) {
    path = QDir(folder).filePath(stem + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) +
                                 QStringLiteral(".xlsx"));
    bool existed = false;
    if (detail::saveXlsx(workbook, path, /*keepExisting=*/true, error, &existed)) break;
    if (!existed || n >= 1000) return Presented::Failed;
  }
  if (savedPath) *savedPath = path;

  if (!open || !openAfterExport()) return Presented::Saved;
  const bool opened = opener() ? opener()(path) : openWithDesktop(path);
  return opened ? Presented::Opened : Presented::NotOpened;
}

bool presentWorkbook(const Workbook& workbook, const QString& programFolder, const QString& baseName,
                     QString* savedPath, QString* error, bool open) {
  return present(workbook, programFolder, baseName, savedPath, error, open) != Presented::Failed;
}

QString savedNotOpenedMessage(const QString& tableName, const QString& path) {
  return QStringLiteral("%1已保存到“%2”。没有找到可以打开它的电子表格程序，请手工打开。")
      .arg(tableName, QDir::toNativeSeparators(path));
}

bool presentToUser(const Workbook& workbook, const QString& programFolder, const QString& tableName,
                   const QString& failureText) {
  QString path, error;
  switch (present(workbook, programFolder, tableName, &path, &error)) {
    case Presented::Failed:
      ui::prompter().message(
          (failureText.isEmpty() ? tableName + QStringLiteral("导出失败！") : failureText) +
              QLatin1Char('\n') + error,
          ui::MessageKind::Warning);
      return false;
    case Presented::NotOpened:
      ui::prompter().message(savedNotOpenedMessage(tableName, path), ui::MessageKind::Information);
      return true;
    case Presented::Saved:
    case Presented::Opened:
      return true;
  }
  return false;
}

}  // namespace workbook
