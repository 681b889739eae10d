#include "platform/ui/settings_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSettings>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "platform/text/whole_file.h"
#include "platform/ui/prompter.h"

namespace ui {
namespace {
const QString kSection = QStringLiteral("Sections/");

using Values = QMap<QString, QVariant>;

// A value written by hand without quotes and holding commas comes back from
// the INI file as a list; as a text setting it is the text that was written.
QString textOf(const QVariant& v) {
  if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(','));
  return v.toString();
}

// A key as the INI file holds it: no empty parts between, before or after
// its slashes.
QString normalized(const QString& key) {
  return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

Values valuesOf(const QSettings& s) {
  Values out;
  for (const QString& key : s.allKeys()) out.insert(key, s.value(key));
  return out;
}

// A key and every key under it, as QSettings::remove() takes them.
void removeFrom(Values& values, const QString& key) {
  if (key.isEmpty()) {
    values.clear();
    return;
  }
  values.remove(key);
  const QString below = key + QLatin1Char('/');
  for (auto it = values.lowerBound(below); it != values.end() && it.key().startsWith(below);)
    it = values.erase(it);
}

// A value read back from the INI file is its text (or list of texts) where
// a number or a truth value was set.
bool sameValues(const Values& set, const Values& read) {
  if (set.size() != read.size()) return false;
  for (auto a = set.begin(), b = read.begin(); a != set.end(); ++a, ++b) {
    if (a.key() != b.key()) return false;
    const QVariant &x = a.value(), &y = b.value();
    const bool same = x == y ||
                      (x.typeId() == QMetaType::QStringList || y.typeId() == QMetaType::QStringList
                           ? x.toStringList() == y.toStringList()
                           : x.toString() == y.toString());
    if (!same) return false;
  }
  return true;
}

// A folder of its own among the temporary files, gone with what is in it.
struct Scratch {
  QString path;
  int err = 0;
  Scratch() {
    QByteArray name = QFile::encodeName(QDir::tempPath() + QStringLiteral("/settings-XXXXXX"));
    if (::mkdtemp(name.data())) path = QFile::decodeName(name);
    else err = errno;
  }
  ~Scratch() {
    if (!path.isEmpty()) QDir(path).removeRecursively();
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

// The time the file was last written, to the nanosecond; 0 when it is not
// there.
qint64 writtenAt(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Qt's settings take a file they read before as unchanged while its size and
// its time to the millisecond are: a file written again within the
// millisecond of the one it replaces is given the next millisecond, so that
// no store of this process reads the old values.
void markNewer(const QString& path, qint64 before) {
  constexpr qint64 kMs = 1000000;
  if (before == 0 || writtenAt(path) / kMs > before / kMs) return;
  const qint64 next = (before / kMs + 1) * kMs;
  const timespec times[2] = {{0, UTIME_OMIT}, {time_t(next / 1000000000), long(next % 1000000000)}};
  ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

// The file of a program's store, where QSettings keeps a program's user
// settings.
QString fileOfProgram(const QString& title) {
  static QMutex mutex;
  static QHash<QString, QString> known;
  QMutexLocker lock(&mutex);
  auto it = known.find(title);
  if (it == known.end())
    it = known.insert(title, QSettings(QSettings::IniFormat, QSettings::UserScope, title, title).fileName());
  return *it;
}

}  // namespace

SettingsStore::SettingsStore(const QString& programTitle)
    : path_(fileOfProgram(programTitle)), values_(valuesOf(QSettings(path_, QSettings::IniFormat))) {}

SettingsStore::SettingsStore() : SettingsStore(QCoreApplication::applicationName()) {}

SettingsStore::~SettingsStore() {
  if (changed_ && !sync())
    prompter().message(QStringLiteral("程序设置未能保存：") + failure_, MessageKind::Warning);
}

QString SettingsStore::getSetting(const QString& key, const QString& defaultValue) const {
  return text(kSection + key, defaultValue);
}

int SettingsStore::getSetting(const QString& key, int defaultValue) const {
  return number(kSection + key, defaultValue);
}

void SettingsStore::saveSetting(const QString& key, const QString& value) { setValue(kSection + key, value); }

void SettingsStore::saveSetting(const QString& key, int value) {
  setValue(kSection + key, QString::number(value));
}

QVariant SettingsStore::value(const QString& key, const QVariant& defaultValue) const {
  return values_.value(normalized(key), defaultValue);
}

QString SettingsStore::text(const QString& key, const QString& defaultValue) const {
  const QVariant v = value(key);
  return v.isValid() ? textOf(v) : defaultValue;
}

int SettingsStore::number(const QString& key, int defaultValue) const {
  const QVariant v = value(key);
  if (!v.isValid()) return defaultValue;
  bool ok = false;
  const int n = textOf(v).trimmed().toInt(&ok);
  return ok ? n : defaultValue;
}

bool SettingsStore::contains(const QString& key) const { return values_.contains(normalized(key)); }

void SettingsStore::setValue(const QString& key, const QVariant& value) {
  const QString k = normalized(key);
  if (k.isEmpty()) return;
  values_.insert(k, value);
  changes_ << Change{k, value, false};
  changed_ = true;
}

void SettingsStore::remove(const QString& key) {
  const QString k = normalized(key);
  removeFrom(values_, k);
  changes_ << Change{k, QVariant(), true};
  changed_ = true;
}

bool SettingsStore::sync() {
  changed_ = false;
  failure_.clear();
  if (changes_.isEmpty()) return true;
  // Two stores of this process write one after the other, each over what the
  // other wrote.
  static QMutex writing;
  QMutexLocker lock(&writing);
  if (!write()) return false;
  changes_.clear();
  return true;
}

// QSettings makes the new text, applying the changes over a copy of the file
// as it stands, among the temporary files (nothing of it is ever beside the
// user's file); that text is then written whole in the file's place.
bool SettingsStore::write() {
  const QFileInfo file(path_);
  QByteArray old;
  if (file.exists() && !files::readWhole(path_, &old, &failure_)) return false;
  const qint64 oldWrittenAt = writtenAt(path_);
  Scratch scratch;
  if (scratch.path.isEmpty()) {
    failure_ = files::failure(scratch.err, QDir::tempPath(), files::Doing::Write);
    return false;
  }
  const QString copy = scratch.path + QLatin1Char('/') + file.fileName();
  if (!files::writeWhole(copy, old, &failure_)) return false;
  Values before, meant;
  {
    QSettings qt(copy, QSettings::IniFormat);
    before = valuesOf(qt);
    for (const Change& c : std::as_const(changes_)) {
      if (c.removes) qt.remove(c.key);
      else qt.setValue(c.key, c.value);
    }
    meant = valuesOf(qt);
    // Changes that change nothing (a removal of what is not there) write
    // nothing.
    if (sameValues(before, meant)) {
      values_ = meant;
      return true;
    }
    // Its status then says a line it could not read is an error of the file:
    // that line is dropped as it drops it, no failure of the write, which is
    // checked below.
    qt.sync();
  }
  // QSettings says nothing of a write the disk cut short, and takes a file
  // it has just written as it meant it: the text is read back under a name
  // it has not seen.
  const QString written = scratch.path + QStringLiteral("/written.ini");
  if (::rename(QFile::encodeName(copy).constData(), QFile::encodeName(written).constData()) != 0) {
    failure_ = files::failure(errno, copy, files::Doing::Write);
    return false;
  }
  QByteArray bytes;
  if (!files::readWhole(written, &bytes, &failure_)) return false;
  const Values got = valuesOf(QSettings(written, QSettings::IniFormat));
  if (!sameValues(meant, got)) {
    // Cut short at the file-size limit of the process, the settings file
    // would be cut there too; anything else is the temporary files' disk.
    rlimit limit{};
    const bool atLimit = ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
                         bytes.size() >= qint64(limit.rlim_cur);
    failure_ = atLimit ? files::failure(EFBIG, path_, files::Doing::Write)
                       : files::failure(ENOSPC, written, files::Doing::Write);
    return false;
  }
  // A first start has no folder for its settings yet.
  QDir().mkpath(file.absolutePath());
  if (!files::writeWhole(path_, bytes, &failure_)) return false;
  markNewer(path_, oldWrittenAt);
  values_ = got;
  return true;
}

QString SettingsStore::fileName() const { return path_; }

}  // namespace ui
