#pragma once
// What an import says when its rows are in the table but the window's copy
// could not read them back: every station says it in these words, and none
// may then say that nothing was imported.
#include <QString>

namespace common {

// `file` names the file as the station calls it ("检录文件“…”",
// "工作簿“…”"), `table` the table read back, `why` what failed.
inline QString importedNotReadBack(const QString& file, const QString& table, const QString& why) {
  return QStringLiteral("%1已导入，但%2未能重新读出：%3").arg(file, table, why);
}

}  // namespace common
