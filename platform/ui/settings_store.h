#pragma once
// The per-user settings store of one program: an INI file under the user's
// configuration folder ($XDG_CONFIG_HOME/<title>/<title>.ini), named by the
// program's title. The counts and numbers the programs keep between runs live
// in the section "Sections"; settings of this system's own (server address,
// serial device map, ...) live outside it under keys of the form
// "group/key".
//
// The file is read and written as Qt's settings read and write it (see
// ini_format.h), through the one reader and the one writer of files
// (platform/files/). A store reads the file when it is made; a
// file it cannot read (a pipe, a device, a folder, one past the readers'
// bound) is told the official once in the process, naming the file, and
// the store starts empty, so that the program runs on its defaults. A save
// takes the lock Qt's settings take ("<file>.lock" beside the file), reads
// the file as it stands, applies the store's changes in the order they were
// made, and writes the text made in memory whole, or not at all: two
// programs saving one file keep every value of both, and a line Qt's
// settings cannot read is dropped as they drop it. What stands at the
// lock's name that no program made as its lock (a pipe, a device, a folder,
// a link) fails the save at once, told as what it is, naming it; a save
// that cannot be made is told as the writer tells it (a folder that takes
// no new file, a file that is no plain file), not as the read before it.
#include <QList>
#include <QString>
#include <QVariant>

#include "platform/ui/ini_format.h"

namespace ui {

class SettingsStore {
 public:
  // The store of the program called `programTitle` ("Vozer", "Reravi", ...).
  explicit SettingsStore(const QString& programTitle);
  // The store of the running program: the application's name as set by
  // setupApplication().
  SettingsStore();
  // Writes the changes made since the last sync() (see sync()); when they
  // cannot be written the official is told "程序设置未能保存：" and why.
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Keys in the section "Sections". A missing key, or (for the int form) a
  // value that is not a whole number, gives the default. A text written
  // unquoted with commas in it reads back as written (see text()).
  QString getSetting(const QString& key, const QString& defaultValue) const;
  QString getSetting(const QString& key, const char* defaultValue) const {
    return getSetting(key, QString::fromUtf8(defaultValue));
  }
  int getSetting(const QString& key, int defaultValue) const;
  void saveSetting(const QString& key, const QString& value);
  void saveSetting(const QString& key, const char* value) { saveSetting(key, QString::fromUtf8(value)); }
  void saveSetting(const QString& key, int value);

  // Keys outside "Sections" (e.g. "net/server"). A missing key gives the
  // default. text() gives a value that the file holds as a list (written
  // unquoted with commas: "a,b,c") as that text, its items joined by ",".
  QVariant value(const QString& key, const QVariant& defaultValue = {}) const;
  QString text(const QString& key, const QString& defaultValue = {}) const;
  int number(const QString& key, int defaultValue) const;
  bool contains(const QString& key) const;
  void setValue(const QString& key, const QVariant& value);
  // Removes the key and every key under it ("Sections" removes the section).
  void remove(const QString& key);

  // Writes the changes not yet written over the file as it stands, whole;
  // the store then holds what it wrote, other programs' values with its
  // own. A save of another program under way is waited for, at most
  // kLockWaitMs. False when the changes could not be written: the file is
  // then as it was, the changes are still to be written, and failureText()
  // says why (the caller tells it).
  bool sync();
  static constexpr int kLockWaitMs = 10000;
  // Why the last sync() failed, in Chinese, naming the file; empty after
  // one that succeeded.
  QString failureText() const { return failure_; }
  // The INI file behind the store.
  QString fileName() const;

 private:
  struct Change {
    QString key;  // empty removes everything
    QVariant value;
    bool removes = false;
  };
  bool write();

  QString path_;
  ini::Values values_;              // as read, with the changes made since
  QList<Change> changes_;           // not yet written, in order
  bool changed_ = false;            // since the last sync()
  QString failure_;
};

}  // namespace ui
