/*
 * Sets up the one session that a program's benchmarks share, on a private copy of the generated
 * meet. The environment is set first, then the databases are prepared, the main window is loaded
 * and the module's catalogue is replaced by the generated one.
 */
#include "bench/chair_bench.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QTemporaryDir>

#include "bench/bench_support.h"
#include "bench/generated_meet.h"
#include "chair/forms.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/meet/catalogue.h"
#include "chair/meet/start_up.h"
#include "chair/vozer_module.h"
#include "data/delivered_db.h"

namespace bench {

ChairBench& ChairBench::get() {
  static ChairBench session;
  return session;
}

ChairBench::ChairBench() {
  // Constructed before the session is complete, this static is destroyed after it, so the folder
  // outlasts the session.
  static QTemporaryDir dir;
  folder_ = dir.path() + QStringLiteral("/Vozer");
  QDir().mkpath(folder_);
  qputenv("VOZER_FOLDER", folder_.toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toLocal8Bit());
  qputenv("MEET_EXPORT_NO_OPEN", "1");
  for (int n = 1; n <= 9; ++n)
    qputenv(("MEET_COM" + QByteArray::number(n)).constData(), (dir.path() + "/no-device").toLocal8Bit());
  meetFile_ = QDir(folder_).filePath(data::deliveredFileName(data::DeliveredDb::Chair));
  meet::copyWholeMeet(meetFile_);
  QString error;
  if (!chair::prepareDatabases(folder_, &error)) qFatal("%s", qPrintable(error));
  // The main window loads the windows of the catalogue and the entries
  // hidden, as at the program's start; the generated catalogue is then the
  // meet's.
  chair::loadForm<chair::FrmChair>();
  settle();
  prompter_->clear();
  chair::VozerModule& m = chair::vz();
  // Assigning the catalogue overwrites the whole module, so the connection strings are saved here
  // and put back.
  const QString conn = m.connString, qn = m.qnConnString;
  m = meet::catalogue();
  m.connString = conn;
  m.qnConnString = qn;
  chair::sizeModuleTables(m, m.eventCount, m.groupCount);
  m.HeatSizeList = QVector<int>(m.eventCount + 1, 0);
  // Slot 0 stays 0; event i goes to slot i + 1.
  for (int i = 0; i < m.eventCount; ++i) m.HeatSizeList[i + 1] = meet::capacityOf(i);
}

void ChairBench::settle() {
  QCoreApplication::processEvents();
  // Called outside an event loop, processEvents() leaves deferred deletions pending, so they are
  // sent here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace bench
