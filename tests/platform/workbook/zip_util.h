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
}  // namespace ziputil
