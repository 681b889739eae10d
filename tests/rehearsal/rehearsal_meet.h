#pragma once
// The rehearsed meet up to the check-in list file, as a fixture the
// rehearsal's tests start from: the chair sets the meet up and publishes the
// entry options to the meet's web server, two units enter over it, the chair
// collects, numbers, checks, composes and draws the first round and writes
// the check-in list file that is carried to the check-in desk and the field.
// Every station is driven through the handlers its buttons and menus call,
// with the prompts answered by script; the web server is the rehearsal's
// own (tools/web_server), run as the README tells, its printed settings put
// into the programs' settings. Each step checks its station's texts as it goes.
//
// The chair and the unit client keep distinct module objects and distinct
// program folders, so both stations run in the test's own process.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "chair_fixture.h"
#include "web_server_process.h"

namespace teamentry {
class FrmUpBM;
}

// The file's bytes; empty when it cannot be read.
QByteArray fileBytes(const QString& path);

// Prompt texts one a line, for failure messages.
QString joined(const QStringList& texts);

// The first-round heat rows as "number|event|group|round|lane texts", a lane
// as "n:name/unit/bib", empty lanes left out.
QStringList heatTexts(const QList<QStringList>& rows);

class RehearsalMeet : public ChairTest {
 public:
  // One entry as the unit's officer types it: event, name, group.
  struct Typed {
    const char* event;
    const char* name;
    const char* group;
  };

 protected:
  RehearsalMeet();

  void SetUp() override;
  void TearDown() override;

  // Steps 1 to 3 in order, up to the check-in list file: listFile and
  // firstRound are set when it returns without a fatal failure (run it under
  // ASSERT_NO_FATAL_FAILURE).
  void entriesToCheckInListFile();

  // The steps one by one.
  void startServers();
  void setUpMeet();
  void publish();
  void unitEnters(const QString& unit, const QString& password, const QString& wrongPassword,
                  const QList<Typed>& sheet, bool wrongFtpPasswordFirst = false);

  QString serverFolder() const;

  QString unitFolder;
  QString web;
  QStringList unitPasswords;
  testservers::WebServerProcess webServer;

  // The check-in list file as the chair's menu wrote it, and its records.
  QString listFile;
  QList<QStringList> firstRound;

 private:
  static void fill(teamentry::FrmUpBM& w, int r, int c, const QString& text);
};
