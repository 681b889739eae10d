#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace ziputil {
// One member of an archive, "" when absent.
QByteArray member(const QString& zipPath, const QString& name);
// Writes an archive of the given members.
bool write(const QString& zipPath, const QList<QPair<QString, QByteArray>>& members);
// The members of a small binary workbook (.xlsb) as Excel lays one out: its
// package parts as a .xlsx has them, its workbook and its one sheet ("名单")
// in binary records.
QList<QPair<QString, QByteArray>> binaryWorkbook();
}  // namespace ziputil
