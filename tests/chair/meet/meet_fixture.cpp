#include "meet_fixture.h"

#include <QCoreApplication>
#include <QEvent>

#include "chair/forms.h"
#include "chair/meet/start_up.h"
#include "chair/vozer_module.h"
#include "platform/db/database.h"
#include "platform/ui/settings_store.h"
#include "test_env.h"

void MeetTest::SetUp() {
  chair::vz() = chair::VozerModule{};
  folder = testenv::freshDir("meet");
  QString error;
  ASSERT_TRUE(chair::prepareDatabases(folder, &error)) << error.toStdString();
  ui::SettingsStore().remove(QStringLiteral("Sections"));
  prompter_ = std::make_unique<ui::ScopedPrompter>();
}

void MeetTest::TearDown() {
  chair::unloadAllForms();
  settle();
  prompter_.reset();
  chair::vz() = chair::VozerModule{};
}

void MeetTest::settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void MeetTest::insert(const QString& table, const QStringList& columns, const QVariantList& values) {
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

QList<QVariantList> MeetTest::rows(const QString& table, const QStringList& columns) {
  db::Database d;
  EXPECT_TRUE(d.open(chair::vz().connString));
  QStringList names;
  for (const QString& c : columns) names << db::Database::quoteName(c);
  return d.select(QStringLiteral("select %1 from %2 order by rowid")
                      .arg(names.join(','), db::Database::quoteName(table)));
}

QStringList MeetTest::column(const QString& table, const QString& col) {
  QStringList out;
  for (const QVariantList& r : rows(table, {col})) out << (r[0].isNull() ? QStringLiteral("<null>") : r[0].toString());
  return out;
}
