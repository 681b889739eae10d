/*
 * Puts the shared chair state into a known condition around each network entry test and provides
 * the workbook and file helpers. The chosen server and the catalogue are reached through
 * netServer() and vz(), outside the fixture object, so they are assigned explicitly.
 */
#include "netentry_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "chair/netentry/net_entry.h"
#include "chair/vozer_module.h"
#include "common/network_entry_files.h"
#include "platform/workbook/workbook.h"

void NetEntryTest::SetUp() {
  chair::netentry::netServer() = {};
  ChairTest::SetUp();
}

void NetEntryTest::TearDown() {
  ChairTest::TearDown();
  chair::netentry::netServer() = {};
}

void NetEntryTest::setCatalogue(const QStringList& events, const QStringList& groups,
                                const QStringList& units) {
  auto& m = chair::vz();
  // Catalogue lists count from 1: slot 0 is an empty filler that the count leaves out. Three
  // events give a list of 4 and a count of 3, with the first event at index 1.
  m.eventCodes = QStringList{QString()} + events;
  m.eventCount = int(events.size());
  m.groupCodes = QStringList{QString()} + groups;
  m.groupCount = int(groups.size());
  m.unitNames = QStringList{QString()} + units;
  m.unitCount = int(units.size());
}

void NetEntryTest::smallCatalogue() {
  setCatalogue({QStringLiteral("100米"), QStringLiteral("跳远"), QStringLiteral("4x100米")},
               {QStringLiteral("男甲"), QStringLiteral("女甲")},
               {QStringLiteral("一中"), QStringLiteral("二中"), QStringLiteral("三中")});
}

void NetEntryTest::writeXlsx(const QString& path, const QList<QStringList>& cells,
                             const QStringList& moreSheets) {
  workbook::Workbook book;
  workbook::Sheet& sheet = book.addSheet(QStringLiteral("报名表"));
  for (int r = 0; r < cells.size(); ++r) {
    for (int c = 0; c < cells[r].size(); ++c) {
      // Empty strings leave the cell unwritten, so a gap in `cells` is a cell that was never set.
      if (!cells[r][c].isEmpty()) sheet.setText(r + 1, c + 1, cells[r][c]);
    }
  }
  for (const QString& name : moreSheets) book.addSheet(name);
  QString error;
  ASSERT_TRUE(book.save(path, &error)) << error.toStdString();
}

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void putFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  // A failed ASSERT leaves only this helper; the calling test runs on. Opening for writing
  // truncates, so an existing file is replaced.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray gbkOf(const QString& text) {
  QByteArray b;
  QString error;
  // EXPECT is used because ASSERT cannot return from a function that has a result.
  EXPECT_TRUE(common::encodeEntryFile(text, &b, &error)) << error.toStdString();
  return b;
}
