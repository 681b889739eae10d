#include "platform/ui/settings_store.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <sys/stat.h>

#include "platform/files/failure.h"
#include "platform/files/reading.h"
#include "platform/files/whole_file.h"
#include "platform/ui/prompter.h"

namespace ui {
namespace {
const QString kSection = QStringLiteral("Sections/");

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

// A key and every key under it, as QSettings::remove() takes them.
void removeFrom(ini::Values& values, const QString& key) {
  if (key.isEmpty()) {
    values.clear();
    return;
  }
  values.remove(key);
  const QString below = key + QLatin1Char('/');
  for (auto it = values.lowerBound(below); it != values.end() && it.key().startsWith(below);)
    it = values.erase(it);
}

// The file of a program's store, where Qt's settings keep a program's user
// settings; a path computed, never a QSettings made, which would read the
// file (and wait forever on a pipe).
QString fileOfProgram(const QString& title) {
  return QFileInfo(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
                   title + QLatin1Char('/') + title + QStringLiteral(".ini"))
      .absoluteFilePath();
}

// The values of the file as it stands: none when there is no file. False
// with *why when it cannot be read.
bool readValues(const QString& path, ini::Values* values, QString* why) {
  values->clear();
  if (!QFileInfo::exists(path)) return true;
  QByteArray text;
  if (!files::readWhole(path, &text, why)) return false;
  *values = ini::read(text);
  return true;
}

// A file the store cannot read is told once: every window that reads a
// setting makes a store of its own.
void tellUnreadable(const QString& path, const QString& why) {
  static QMutex mutex;
  static QSet<QString> told;
  {
    QMutexLocker lock(&mutex);
    if (told.contains(path)) return;
    told.insert(path);
  }
  prompter().message(QStringLiteral("程序设置未能读取，本次按默认设置运行：") + why, MessageKind::Warning);
}

// What the one writer says of writing `path` as it stands, asked without
// writing anything: empty when it would write it. A save that fails before
// its write (at the lock, at the read) is told so when the writer would
// refuse the file too: a folder that takes no new file named as the
// writer names it, a file that is no plain file refused as a write.
QString writerRefusal(const QString& path) {
  files::WholeFile file(path);
  QString why;
  if (file.begin(&why)) return QString();
  return why.isEmpty() ? file.failureText() : why;
}

// Qt's lock reads the file at the lock's name by open and read to see
// whether its program lives, and, taking over a lock left by a program
// gone, the one at the name + ".rmlock" (and so on while each is a lock
// left behind): on a pipe the read waits for ever. So each name it may read
// is looked at, without following a link, right before each try: nothing
// or a plain file is a lock; anything else stands there by someone's hand
// and is no program's lock, told as what it is, naming it. Empty when the
// lock may be tried.
QString lockRefusal(const QString& lockPath, const QString& path) {
  for (QString name = lockPath;; name += QStringLiteral(".rmlock")) {
    struct stat st {};
    // Nothing there, or a failure the try meets and tells.
    if (::lstat(QFile::encodeName(name).constData(), &st) != 0) return QString();
    if (S_ISREG(st.st_mode)) continue;
    const QString shown = QDir::toNativeSeparators(name);
    const QString file = QDir::toNativeSeparators(path);
    if (S_ISLNK(st.st_mode))
      return QStringLiteral("“%1”是一个链接，不是程序保存设置时所用的锁文件，文件“%2”未能写入。").arg(shown, file);
    if (S_ISDIR(st.st_mode))
      return QStringLiteral("“%1”是一个文件夹，不能作为保存设置时的锁文件，文件“%2”未能写入。").arg(shown, file);
    return QStringLiteral("“%1”不是普通文件，不能作为保存设置时的锁文件，文件“%2”未能写入。").arg(shown, file);
  }
}

// Takes the lock of the file that Qt's settings take for a save, so that a
// save of this program, of another or of any program on Qt's settings runs
// alone from its read to its write. A lock left by a process that is gone is
// taken over as QLockFile takes it over; one a live process holds past the
// wait fails the save, and so, at once, does anything at the lock's name
// that is no lock. A pipe put there in the moment between the look and the
// try could still hold it: only someone who may write the settings folder
// can put one there.
bool takeLock(QLockFile& lock, const QString& path, QString* why) {
  constexpr int kPollMs = 20;
  const QDeadlineTimer deadline(SettingsStore::kLockWaitMs);
  for (;;) {
    *why = lockRefusal(lock.fileName(), path);
    if (!why->isEmpty()) return false;
    errno = 0;
    if (lock.tryLock(0)) return true;
    // QLockFile returns at once on any failure but a lock held, the
    // system's number still in errno.
    const int err = errno;
    if (lock.error() != QLockFile::LockFailedError) {
      *why = writerRefusal(path);
      if (why->isEmpty()) *why = files::failure(err != 0 && err != EEXIST ? err : EIO, path, files::Doing::Write);
      return false;
    }
    if (deadline.hasExpired()) {
      *why = QStringLiteral("文件“%1”正被另一个程序保存，等候 %2 秒仍未保存完，未能写入。")
                 .arg(QDir::toNativeSeparators(path))
                 .arg(SettingsStore::kLockWaitMs / 1000);
      return false;
    }
    QThread::msleep(kPollMs);
  }
}

// Applies `changes` in order; true when Qt's settings would write the file
// for them: a key set that stands at the end, or a key of the file removed.
template <class Changes>
bool apply(const Changes& changes, ini::Values& values) {
  const ini::Values before = values;
  QSet<QString> set;
  for (const auto& c : changes) {
    if (c.removes) {
      removeFrom(values, c.key);
    } else {
      values.insert(c.key, c.value);
      set.insert(c.key);
    }
  }
  for (const QString& key : std::as_const(set))
    if (values.contains(key)) return true;
  for (auto it = before.keyBegin(); it != before.keyEnd(); ++it)
    if (!values.contains(*it)) return true;
  return false;
}

}  // namespace

SettingsStore::SettingsStore(const QString& programTitle) : path_(fileOfProgram(programTitle)) {
  QString why;
  if (!readValues(path_, &values_, &why)) tellUnreadable(path_, why);
}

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

// An empty key names nothing, as to Qt's settings, though a file may hold
// one ("=value").
QVariant SettingsStore::value(const QString& key, const QVariant& defaultValue) const {
  return key.isEmpty() ? defaultValue : values_.value(normalized(key), defaultValue);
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

bool SettingsStore::contains(const QString& key) const {
  return !key.isEmpty() && values_.contains(normalized(key));
}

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
  if (!write()) return false;
  changes_.clear();
  return true;
}

// Read, change and write under the one lock: a save of another program in
// between would otherwise be written over.
bool SettingsStore::write() {
  // A first start has no folder for its settings (nor for the lock) yet.
  QDir().mkpath(QFileInfo(path_).absolutePath());
  QLockFile lock(path_ + QStringLiteral(".lock"));
  if (!takeLock(lock, path_, &failure_)) return false;
  ini::Values values;
  if (!readValues(path_, &values, &failure_)) {
    // It is the save that fails: a file no save can write (a pipe, a
    // folder) is told as the writer refuses it, not as a read.
    if (const QString refused = writerRefusal(path_); !refused.isEmpty()) failure_ = refused;
    return false;
  }
  if (apply(changes_, values) && !files::writeWhole(path_, ini::write(values), &failure_)) return false;
  values_ = std::move(values);
  return true;
}

QString SettingsStore::fileName() const { return path_; }

}  // namespace ui
