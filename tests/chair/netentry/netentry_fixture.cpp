#include "netentry_fixture.h"

#include <QCoreApplication>
#include <QEvent>

#include "chair/forms.h"
#include "chair/netentry/net_entry.h"
#include "chair/vozer_module.h"
#include "data/delivered_db.h"
#include "platform/db/database.h"
#include "platform/workbook/workbook.h"
#include "test_env.h"

void NetEntryTest::SetUp() {
  chair::vz() = chair::VozerModule{};
  chair::netentry::netServer() = {};
  folder = testenv::freshDir("netentry");
  QString error;
  ASSERT_TRUE(data::ensureDeliveredDatabase(folder, data::DeliveredDb::Chair, &error)) << error.toStdString();
  chair::vz().connString = folder + QLatin1Char('/') + data::deliveredFileName(data::DeliveredDb::Chair);
  prompter_ = std::make_unique<ui::ScopedPrompter>();
}

void NetEntryTest::TearDown() {
  chair::unloadAllForms();
  settle();
  prompter_.reset();
  chair::vz() = chair::VozerModule{};
  chair::netentry::netServer() = {};
}

void NetEntryTest::setCatalogue(const QStringList& events, const QStringList& groups,
                                const QStringList& units) {
  auto& m = chair::vz();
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

void NetEntryTest::settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void NetEntryTest::insert(const QString& table, const QStringList& columns, const QVariantList& values) {
  QStringList names, marks;
  for (const QString& c : columns) {
    names << db::Database::quoteName(c);
    marks << QStringLiteral("?");
  }
  QString error;
  ASSERT_TRUE(db::Database::execute(chair::vz().connString,
                                    QStringLiteral("insert into %1 (%2) values (%3)")
                                        .arg(db::Database::quoteName(table), names.join(','), marks.join(',')),
                                    values, &error))
      << error.toStdString();
}

QList<QStringList> NetEntryTest::rows(const QString& table, const QStringList& columns) {
  db::Database d;
  EXPECT_TRUE(d.open(chair::vz().connString));
  QStringList names;
  for (const QString& c : columns) names << db::Database::quoteName(c);
  QList<QStringList> out;
  for (const QVariantList& r : d.select(QStringLiteral("select %1 from %2 order by rowid")
                                            .arg(names.join(','), db::Database::quoteName(table)))) {
    QStringList texts;
    for (const QVariant& v : r) texts << (v.isNull() ? QStringLiteral("<null>") : v.toString());
    out << texts;
  }
  return out;
}

void NetEntryTest::writeXlsx(const QString& path, const QList<QStringList>& cells,
                             const QStringList& moreSheets) {
  workbook::Workbook book;
  workbook::Sheet& sheet = book.addSheet(QStringLiteral("报名表"));
  for (int r = 0; r < cells.size(); ++r) {
    for (int c = 0; c < cells[r].size(); ++c) {
      if (!cells[r][c].isEmpty()) sheet.setText(r + 1, c + 1, cells[r][c]);
    }
  }
  for (const QString& name : moreSheets) book.addSheet(name);
  QString error;
  ASSERT_TRUE(book.save(path, &error)) << error.toStdString();
}
