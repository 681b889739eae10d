#include "entries_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>

#include "chair/entries/FrmApply.h"
#include "chair/forms.h"
#include "chair/meet/codes.h"
#include "chair/meet/start_up.h"
#include "chair/vozer_module.h"
#include "platform/db/database.h"
#include "platform/ui/program_folder.h"
#include "test_env.h"

void EntriesTest::SetUp() {
  chair::vz() = chair::VozerModule{};
  folder = testenv::freshDir("entries");
  QString error;
  ASSERT_TRUE(chair::prepareDatabases(folder, &error)) << error.toStdString();
  insert("单位", {"单位名称", "代号"}, {"一中", "01"});
  insert("单位", {"单位名称", "代号"}, {"  ", "09"});
  insert("单位", {"单位名称", "代号"}, {"二中", "02"});
  chair::VozerModule& m = chair::vz();
  m.eventCount = 3;
  m.eventCodes = QStringList{QString(), "100米", "跳远", "男子三项"};
  m.groupCount = 2;
  m.groupCodes = QStringList{QString(), "甲组", "乙组"};
  m.allRoundCount = 1;
  chair::AllRoundEntry e;
  e.name = "男子三项";
  e.subCount = 3;
  e.subCodes = QStringList{QString(), chair::subCodeSlot("100米"), chair::subCodeSlot("跳远"),
                           chair::subCodeSlot("铅球")};
  m.AllRoundDef = {chair::AllRoundEntry(), e};
  QDir(ui::programFolder(QStringLiteral("Vozer")) + QStringLiteral("/exports")).removeRecursively();
  prompter_ = std::make_unique<ui::ScopedPrompter>();
}

void EntriesTest::TearDown() {
  chair::unloadAllForms();
  settle();
  prompter_.reset();
  chair::vz() = chair::VozerModule{};
}

void EntriesTest::settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void EntriesTest::entry(const QVariant& id, const QVariant& name, const QVariant& sex,
                        const QVariant& unit, const QVariant& group, const QVariant& event) {
  insert("运动员", {"ID", "姓名", "性别", "单位", "组码", "项目码"}, {id, name, sex, unit, group, event});
}

void EntriesTest::insert(const QString& table, const QStringList& columns,
                         const QVariantList& values) {
  QStringList names, marks;
  for (const QString& c : columns) {
    names << db::Database::quoteName(c);
    marks << QStringLiteral("?");
  }
  ASSERT_TRUE(db::Database::execute(
      chair::vz().connString,
      QStringLiteral("insert into %1 (%2) values (%3)")
          .arg(db::Database::quoteName(table), names.join(','), marks.join(',')),
      values));
}

QStringList EntriesTest::stored(const QString& col, const QString& table) {
  db::Database d;
  EXPECT_TRUE(d.open(chair::vz().connString));
  QStringList out;
  for (const QVariantList& r :
       d.select(QStringLiteral("select %1 from %2 order by rowid")
                    .arg(db::Database::quoteName(col), db::Database::quoteName(table))))
    out << (r[0].isNull() ? QStringLiteral("<null>") : r[0].toString());
  return out;
}

QStringList EntriesTest::working(const QString& col) {
  db::Recordset& rs = apply().Adodc1;
  const int c = rs.fieldIndex(col);
  QStringList out;
  for (int pos = 0; pos < rs.recordCount(); ++pos) {
    const QVariant v = rs.valueAt(pos, c);
    out << (v.isNull() ? QStringLiteral("<null>") : v.toString());
  }
  return out;
}

chair::FrmApply& EntriesTest::apply() { return chair::loadForm<chair::FrmApply>(); }

QString EntriesTest::newestExport() const {
  QDir dir(ui::programFolder(QStringLiteral("Vozer")) + QStringLiteral("/exports"));
  const QFileInfoList files = dir.entryInfoList({"*.xlsx"}, QDir::Files, QDir::Time);
  return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}
