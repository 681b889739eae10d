#include "heats_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>

#include "chair/forms.h"
#include "chair/vozer_module.h"
#include "data/delivered_db.h"
#include "platform/db/database.h"
#include "test_env.h"

void HeatsTest::SetUp() {
  chair::vz() = chair::VozerModule{};
  folder = testenv::freshDir("heats");
  QString error;
  ASSERT_TRUE(data::ensureDeliveredDatabase(folder, data::DeliveredDb::Chair, &error)) << error.toStdString();
  chair::vz().connString = QDir(folder).filePath(data::deliveredFileName(data::DeliveredDb::Chair));
  prompter_ = std::make_unique<ui::ScopedPrompter>();
}

void HeatsTest::TearDown() {
  chair::unloadAllForms();
  settle();
  prompter_.reset();
  chair::vz() = chair::VozerModule{};
}

void HeatsTest::settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void HeatsTest::insert(const QString& table, const QStringList& columns, const QVariantList& values) {
  QStringList names, marks;
  for (const QString& c : columns) {
    names << db::Database::quoteName(c);
    marks << QStringLiteral("?");
  }
  ASSERT_TRUE(db::Database::execute(chair::vz().connString,
                                    QStringLiteral("insert into %1 (%2) values (%3)")
                                        .arg(db::Database::quoteName(table), names.join(','), marks.join(',')),
                                    values));
}

void HeatsTest::insertHeat(const QString& table, const QVariant& number, const QString& event,
                           const QString& group, const QString& lanes, const QString& round) {
  QStringList cols{"小组序号", "项目码", "组码", "属性"};
  QVariantList values{number, event, group, round};
  const QStringList parts = lanes.split('|');
  for (int lane = 1; lane <= 8; ++lane) {
    const QStringList f = lane <= parts.size() && !parts[lane - 1].isEmpty() ? parts[lane - 1].split('/')
                                                                             : QStringList();
    cols << QStringLiteral("姓名%1").arg(lane) << QStringLiteral("单位%1").arg(lane)
         << QStringLiteral("编码%1").arg(lane);
    values << (f.isEmpty() ? QVariant() : QVariant(f[0])) << QVariant(f.value(1, QStringLiteral("")))
           << QVariant(f.value(2, QStringLiteral("")));
  }
  insert(table, cols, values);
}

QStringList HeatsTest::column(const QString& table, const QString& col) {
  db::Database d;
  EXPECT_TRUE(d.open(chair::vz().connString));
  QStringList out;
  for (const QVariantList& r : d.select(QStringLiteral("select %1 from %2 order by rowid")
                                            .arg(db::Database::quoteName(col), db::Database::quoteName(table))))
    out << (r[0].isNull() ? QStringLiteral("<null>") : r[0].toString());
  return out;
}

QStringList HeatsTest::lanesOf(const QString& table, int row) {
  QStringList out;
  for (int lane = 1; lane <= 8; ++lane) {
    out << column(table, QStringLiteral("姓名%1").arg(lane)).value(row) + "/" +
               column(table, QStringLiteral("单位%1").arg(lane)).value(row) + "/" +
               column(table, QStringLiteral("编码%1").arg(lane)).value(row);
  }
  return out;
}
