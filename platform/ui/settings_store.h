#pragma once
// The per-user settings store of one program: an INI file under the user's
// configuration folder ($XDG_CONFIG_HOME/<title>/<title>.ini), named by the
// program's title. The counts and numbers the programs keep between runs live
// in the section "Sections"; settings of this system's own (server address,
// serial device map, ...) live outside it under keys of the form
// "group/key".
//
// The stores of one file in a process share its values: a change made
// through one is seen at once through every other. The file is written
// whole or not at all, in the INI form Qt's settings read and write; a write
// that fails leaves the file that stood there as it was.
#include <QString>
#include <QVariant>

#include <memory>

namespace ui {

class SettingsStore {
 public:
  // The store of the program called `programTitle` ("Vozer", "Reravi", ...).
  explicit SettingsStore(const QString& programTitle);
  // The store of the running program: the application's name as set by
  // setupApplication().
  SettingsStore();
  // Writes the changes made through this store (see sync()).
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

  // Reads the file again when it changed on the disk, and writes the
  // changes not yet written, whole. False when they could not be: the file
  // is then as it was, the changes are still pending, and failureText()
  // says why.
  bool sync();
  // Why the last sync() failed, in Chinese, naming the file; empty after
  // one that succeeded.
  QString failureText() const { return failure_; }
  // The INI file behind the store.
  QString fileName() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  bool changed_ = false;
  QString failure_;
};

}  // namespace ui
