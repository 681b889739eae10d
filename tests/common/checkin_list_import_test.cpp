// The import of a check-in list past its commit: whatever is thrown from
// then on, the rows are in the table and the import says so.
#include <gtest/gtest.h>

#include <QDir>

#include <new>

#include "common/checkin_list_file.h"
#include "common/checkin_list_import.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/prompter.h"
#include "test_env.h"

namespace {

// A progress whose painting runs out of memory: while the commit waits
// (steps of no known total), or while the rows are read back. The first
// painting of the commit ends the read that keeps it waiting.
class ThrowingProgress : public ui::Progress {
 public:
  enum class When { Committing, ReadingBack };
  ThrowingProgress(When when, db::Database& reader) : when_(when), reader_(reader) {}

  bool step(qint64, qint64 total) override {
    if (!passed_) return true;
    if (total == 0) {
      ++paintedWhileCommitting;
      if (reader_.isOpen()) reader_.close();
      if (when_ == When::Committing) throw std::bad_alloc();
    } else if (when_ == When::ReadingBack) {
      throw std::bad_alloc();
    }
    return true;
  }
  bool passPointOfNoReturn() override { return passed_ = true; }

  int paintedWhileCommitting = 0;

 private:
  When when_;
  db::Database& reader_;
  bool passed_ = false;
};

}  // namespace

TEST(CheckInListImport, WhatIsThrownPastTheCommitNeverUndoesTheImport) {
  const QString folder = testenv::freshDir(QStringLiteral("checkin-import"));
  const QString conn = QDir(folder).filePath(QStringLiteral("t.db"));
  const QString path = QDir(folder).filePath(QStringLiteral("检录表.txt"));
  QStringList columns;
  for (int c = 0; c < common::kCheckInListValues; ++c) columns << QStringLiteral("c%1 TEXT").arg(c);
  {
    db::Database d;
    ASSERT_TRUE(d.open(conn, db::Database::OpenMode::Create)) << d.lastError().toStdString();
    ASSERT_TRUE(d.exec(QStringLiteral("create table 预备进程 (%1)").arg(columns.join(", "))));
  }
  QList<QStringList> records;
  for (const char* heat : {"001", "002", "003"}) {
    QStringList r{QString::fromUtf8(heat)};
    for (int k = 1; k < common::kCheckInListValues; ++k) r << QStringLiteral("v%1").arg(k);
    records << r;
  }
  QString reason;
  ASSERT_TRUE(common::writeCheckInListFile(path, common::checkInListBytes(records).bytes, &reason))
      << reason.toStdString();
  common::CheckInListRows rows;
  for (int c = 0; c < common::kCheckInListValues; ++c) rows.columns[c] = c;

  using When = ThrowingProgress::When;
  const struct {
    const char* what;
    When when;
    QString told;  // "" for an import that says it is done
  } cases[] = {
      {"while the commit waits", When::Committing, ""},
      {"while the rows are read back", When::ReadingBack,
       "检录文件“" + path + "”已导入，但检录表未能重新读出：内存不足。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(db::Database::execute(conn, "delete from 预备进程"));
    db::Recordset table;
    ASSERT_TRUE(table.open(conn, QStringLiteral("预备进程")));
    // Another station's read holds the file, so that the commit waits and
    // the dialog paints meanwhile.
    db::Database reader;
    ASSERT_TRUE(reader.open(conn));
    ASSERT_TRUE(reader.transaction());
    bool read = false;
    reader.select("select count(*) from 预备进程", {}, &read);
    ASSERT_TRUE(read);
    ThrowingProgress progress(c.when, reader);
    const common::CheckInListImport out = common::importCheckInList(table, path, rows, &progress);
    EXPECT_GE(progress.paintedWhileCommitting, 1);
    EXPECT_EQ(out.records, 3);
    EXPECT_FALSE(out.cancelled);
    EXPECT_EQ(common::checkInImportMessage(out, path, QStringLiteral("检录表")).text, c.told);
    EXPECT_EQ(table.recordCount(), c.told.isEmpty() ? 3 : 0);
    db::Database d;
    ASSERT_TRUE(d.open(conn));
    EXPECT_EQ(d.select("select count(*) from 预备进程").value(0).value(0).toInt(), 3);
  }
}
