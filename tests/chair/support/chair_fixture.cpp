/*
 * Gives each chair test a folder and database of its own, a scripted prompter and fresh module
 * state, then takes the windows and shared state down again. The link between the parts is
 * chair::vz(): SetUp resets it, and insert and rows reach the database through its connString, so
 * they belong between SetUp and TearDown. The text readers are built on rows. The free functions
 * further down need no fixture: they edit a recordset, find and read back exported workbooks, and
 * measure a label's layout.
 */
#include "chair_fixture.h"

#include <pty.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>

#include "chair/forms.h"
#include "chair/meet/start_up.h"
#include "chair/vozer_module.h"
#include "data/delivered_db.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/workbook/workbook.h"
#include "platform/ui/program_folder.h"
#include "test_env.h"

namespace {
// toString() gives empty text for Null as well, so Null gets its own mark to keep the two apart in
// comparisons.
QString text(const QVariant& v) { return v.isNull() ? QStringLiteral("<null>") : v.toString(); }

// An SMS device that is there and says nothing: the far end of a
// pseudo-terminal kept open for the whole run.
QString quietSmsDevice() {
  // Opened once per process: later tests get the same path, and the master descriptor stays open
  // until the process ends.
  static const QString path = [] {
    int master = -1, slave = -1;
    char name[256] = {0};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return QString();
    ::close(slave);  // the master alone keeps the device
    return QString::fromLocal8Bit(name);
  }();
  return path;
}
}  // namespace

void ChairTest::SetUp() {
  // The main window opens its SMS device on COM1 as it loads: in tests COM1 is
  // a device that is there, and no other port leads to a device of the machine.
  qputenv("MEET_COM1", quietSmsDevice().toLocal8Bit());
  for (int n = 2; n <= 9; ++n)
    qputenv(("MEET_COM" + QByteArray::number(n)).constData(), (testenv::root() + "/no-device").toLocal8Bit());
  // Drops the state left by an earlier test; this has to precede the database step, because
  // connString is filled in after it.
  chair::vz() = chair::VozerModule{};
  folder = testenv::freshDir(QString::fromLatin1(hint_));
  QString error;
  if (databases_ == Databases::ChairAndScoring) {
    ASSERT_TRUE(chair::prepareDatabases(folder, &error)) << error.toStdString();
  } else {
    ASSERT_TRUE(data::ensureDeliveredDatabase(folder, data::DeliveredDb::Chair, &error)) << error.toStdString();
    // This branch does not go through prepareDatabases, so it sets the connection string that
    // insert and rows depend on itself.
    chair::vz().connString = QDir(folder).filePath(data::deliveredFileName(data::DeliveredDb::Chair));
  }
  prompter_ = std::make_unique<ui::ScopedPrompter>();
}

void ChairTest::TearDown() {
  // Windows go first, and settle() completes their deletion while the prompter and module state
  // still exist.
  chair::unloadAllForms();
  settle();
  prompter_.reset();
  chair::vz() = chair::VozerModule{};
}

// deleteLater() only posts an event; sending it here needs no running event loop. The null
// receiver means all objects, and other kinds of posted event stay queued.
void ChairTest::settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void ChairTest::insert(const QString& table, const QStringList& columns, const QVariantList& values) {
  QStringList names, marks;
  for (const QString& c : columns) {
    names << db::Database::quoteName(c);
    marks << QStringLiteral("?");
  }
  QString error;
  // Values bind to the marks by position, so both lists need the same length and order; two
  // columns give "(?,?)". A failed assertion leaves only this helper: the test body carries on,
  // marked as failed.
  ASSERT_TRUE(db::Database::execute(chair::vz().connString,
                                    QStringLiteral("insert into %1 (%2) values (%3)")
                                        .arg(db::Database::quoteName(table), names.join(','), marks.join(',')),
                                    values, &error))
      << error.toStdString();
}

QList<QVariantList> ChairTest::rows(const QString& table, const QStringList& columns) {
  db::Database d;
  // EXPECT, because a fatal assertion cannot be used in a function that returns a value.
  EXPECT_TRUE(d.open(chair::vz().connString));
  QStringList names;
  for (const QString& c : columns) names << db::Database::quoteName(c);
  return d.select(QStringLiteral("select %1 from %2 order by rowid")
                      .arg(names.join(','), db::Database::quoteName(table)));
}

QList<QStringList> ChairTest::rowTexts(const QString& table, const QStringList& columns) {
  QList<QStringList> out;
  for (const QVariantList& r : rows(table, columns)) {
    QStringList texts;
    for (const QVariant& v : r) texts << text(v);
    out << texts;
  }
  return out;
}

QStringList ChairTest::column(const QString& table, const QString& col) {
  QStringList out;
  for (const QVariantList& r : rows(table, {col})) out << text(r[0]);
  return out;
}

QDir exportsDir() { return QDir(ui::programFolder(QStringLiteral("Vozer")) + QStringLiteral("/exports")); }

QString newestExport() {
  // QDir::Time puts the latest modification first.
  const QFileInfoList files = exportsDir().entryInfoList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time);
  return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

void setAt(db::Recordset& rs, const QString& event, const QString& group, const QString& field,
           const QVariant& value) {
  // The first matching row wins and becomes current before the write, as setValue is given no
  // position. Without a match nothing is moved or written.
  for (int p = 0; p < rs.recordCount(); ++p) {
    if (rs.valueAt(p, rs.fieldIndex("项目码")) == event && rs.valueAt(p, rs.fieldIndex("组码")) == group) {
      rs.setAbsolutePosition(p);
      rs.setValue(field, value);
      return;
    }
  }
  ADD_FAILURE() << "no row " << event.toStdString() << group.toStdString();
}

QString shownNumber(const workbook::WorkbookReader& r, int sheet, int row, int col) {
  const double d = r.cell(sheet, row, col).toDouble();
  // The second group holds the zeros after the point, and its length is the number of decimals:
  // "0.00" shows 12.5 as "12.50", while "0" leaves the group empty and shows 12.7 as "13".
  static const QRegularExpression fixed(QStringLiteral("^0(\\.(0+))?$"));
  const QRegularExpressionMatch m = fixed.match(r.numberFormat(sheet, row, col));
  return m.hasMatch() ? QString::number(d, 'f', int(m.capturedLength(2))) : QString::number(d);
}

QList<QStringList> sheetRows(const workbook::WorkbookReader& r, int sheet) {
  QList<QStringList> out;
  for (int row = 1; row <= r.rowCount(sheet); ++row) {
    QStringList cells;
    for (int col = 1; col <= r.colCount(sheet); ++col) {
      const QVariant v = r.cell(sheet, row, col);
      // The "#" keeps the number 12 ("#12") distinct from the text "12".
      cells << (v.typeId() == QMetaType::Double ? "#" + shownNumber(r, sheet, row, col) : v.toString());
    }
    out << cells;
  }
  return out;
}

bool wholeNotice(const QLabel* notice) {
  const int textBottom = notice->y() + notice->heightForWidth(notice->width());
  if (textBottom > notice->y() + notice->height()) return false;
  for (const QObject* o : notice->parentWidget()->children()) {
    const auto* w = qobject_cast<const QWidget*>(o);
    // Only siblings starting at or below the notice's middle count as below it. With y 100, height
    // 40 and text 30 high, the text ends at 130: a control at 110 is passed over, one at 125
    // covers a line unless it stands beside the notice.
    if (!w || w == notice || w->isWindow() || w->y() < notice->y() + notice->height() / 2) continue;
    const bool beside = w->x() >= notice->x() + notice->width() || notice->x() >= w->x() + w->width();
    if (!beside && w->y() < textBottom) return false;
  }
  return true;
}
