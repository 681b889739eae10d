#include "platform/ui/settings_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QLockFile>
#include <QMap>
#include <QMutex>
#include <QRandomGenerator>
#include <QSettings>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text/whole_file.h"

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

struct Change {
  QString key;  // normalized; empty removes everything
  QVariant value;
  bool removes = false;
};

// False for a removal that finds nothing to remove.
bool apply(Values& values, const Change& c) {
  if (!c.removes) {
    values.insert(c.key, c.value);
    return true;
  }
  const qsizetype before = values.size();
  if (c.key.isEmpty()) {
    values.clear();
    return before > 0;
  }
  values.remove(c.key);
  const QString below = c.key + QLatin1Char('/');
  for (auto it = values.lowerBound(below); it != values.end() && it.key().startsWith(below);)
    it = values.erase(it);
  return values.size() < before;
}

Values valuesOf(const QSettings& s) {
  Values out;
  for (const QString& key : s.allKeys()) out.insert(key, s.value(key));
  return out;
}

// The file as the disk has it: a file put in place by a rename is a new
// one, and one rewritten in place changes its times.
struct Stamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{}, changed{};

  static Stamp of(const QString& path) {
    Stamp s;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modified = st.st_mtim;
    s.changed = st.st_ctim;
    return s;
  }
  bool operator==(const Stamp& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
  }
};

// A value read back from the INI file is its text (or list of texts) where
// a number or a truth value was set.
bool sameValue(const QVariant& set, const QVariant& read) {
  if (set == read) return true;
  if (set.typeId() == QMetaType::QStringList || read.typeId() == QMetaType::QStringList)
    return set.toStringList() == read.toStringList();
  return set.toString() == read.toString();
}

bool sameValues(const Values& set, const Values& read) {
  if (set.size() != read.size()) return false;
  for (auto a = set.begin(), b = read.begin(); a != set.end(); ++a, ++b)
    if (a.key() != b.key() || !sameValue(a.value(), b.value())) return false;
  return true;
}

// Names beside the settings file for its scratch copies, removed with
// whatever QSettings left of them.
class Scratch {
 public:
  explicit Scratch(const QFileInfo& file) : prefix_(file.absolutePath() + QStringLiteral("/.") + file.fileName()) {}
  ~Scratch() {
    for (const QString& name : std::as_const(names_)) {
      QFile::remove(name);
      QFile::remove(name + QStringLiteral(".lock"));
    }
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  QString next() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = prefix_ + QLatin1Char('.');
    for (int k = 0; k < 8; ++k)
      name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    names_ << name;
    return name;
  }

 private:
  QString prefix_;
  QStringList names_;
};

// QSettings says nothing of a write the disk cut short: its file is then
// short by what the disk refused. Why the disk refused it is asked again by
// a write at `probe` of more than any settings file holds; EIO when the disk
// takes it all, as nothing then tells what went wrong.
int refusalAt(const QString& probe) {
  const int fd = ::open(QFile::encodeName(probe).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  const QByteArray block(64 * 1024, ' ');
  int err = EIO;
  for (qint64 left = 16 * block.size(); left > 0;) {
    const ssize_t n = ::write(fd, block.constData(), size_t(std::min<qint64>(left, block.size())));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : ENOSPC;
      break;
    }
    left -= n;
  }
  ::close(fd);
  return err;
}

}  // namespace

// The values of one settings file, shared by every store of it in the
// process.
struct SettingsStore::Shared {
  QMutex mutex;
  QString path;
  Stamp stamp;           // the file as last read or written
  Values read;           // what the file held then
  QList<Change> pending;  // changes not yet written, in order
  Values values;         // read with pending applied: what the stores see

  // The one shared state of the file at `path`, while a store holds it.
  static std::shared_ptr<Shared> of(const QString& path) {
    static QMutex mutex;
    static QHash<QString, std::weak_ptr<Shared>> live;
    QMutexLocker lock(&mutex);
    std::weak_ptr<Shared>& slot = live[path];
    std::shared_ptr<Shared> shared = slot.lock();
    if (!shared) {
      shared = std::make_shared<Shared>();
      shared->path = path;
      slot = shared;
    }
    return shared;
  }

  // A removal of nothing writes nothing.
  void change(Change c) {
    if (apply(values, c)) pending << std::move(c);
  }

  // Takes the file again when it changed on the disk since it was last read
  // or written (edited by hand, written by another program).
  void refresh() {
    const Stamp now = Stamp::of(path);
    if (now == stamp) return;
    stamp = now;
    read = now.exists ? valuesOf(QSettings(path, QSettings::IniFormat)) : Values();
    values = read;
    for (const Change& c : std::as_const(pending)) apply(values, c);
  }

  // Writes the pending changes over the file as it stands. QSettings makes
  // the text, as it would have written it, on a scratch copy beside the file;
  // the copy is read back, and only then is it written whole in the file's
  // place.
  bool write(QString* why) {
    const QFileInfo info(path);
    auto fail = [&](int err) {
      *why = files::failure(err, path, files::Doing::Write);
      return false;
    };
    // A first start has no folder for its settings yet.
    QDir().mkpath(info.absolutePath());
    // Another program writing the same file through QSettings waits for this.
    QLockFile lock(path + QStringLiteral(".lock"));
    Scratch scratch(info);
    if (!lock.lock()) return fail(lock.error() == QLockFile::PermissionError ? EACCES : refusalAt(scratch.next()));

    // The changes go over the file as it stands now, so that QSettings keeps
    // its sections in their order.
    QByteArray before;
    if (info.exists() && !files::readWhole(path, &before, why)) return false;
    const QString made = scratch.next();
    {
      files::WholeFile copy(made, files::Existing::Keep);
      if (!copy.begin() || copy.write(before) != before.size() || !copy.commit())
        return fail(copy.errorNumber() != 0 ? copy.errorNumber() : EIO);
    }
    Values expected;
    bool written;
    {
      QSettings s(made, QSettings::IniFormat);
      for (const Change& c : std::as_const(pending)) {
        if (c.removes) s.remove(c.key);
        else s.setValue(c.key, c.value);
      }
      s.sync();
      written = s.status() == QSettings::NoError;
      expected = valuesOf(s);
    }
    if (!written) return fail(refusalAt(scratch.next()));
    // Read back under a name QSettings has not seen, so that it reads the
    // disk, not what it remembers.
    const QString check = scratch.next();
    if (!QFile::rename(made, check)) return fail(EIO);
    const Values got = valuesOf(QSettings(check, QSettings::IniFormat));
    if (!sameValues(expected, got)) return fail(refusalAt(scratch.next()));
    QByteArray bytes;
    if (!files::readWhole(check, &bytes, nullptr)) return fail(EIO);
    if (!files::writeWhole(path, bytes, why)) return false;
    stamp = Stamp::of(path);
    read = got;
    values = got;
    pending.clear();
    return true;
  }
};

namespace {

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

SettingsStore::SettingsStore(const QString& programTitle) : shared_(Shared::of(fileOfProgram(programTitle))) {
  QMutexLocker lock(&shared_->mutex);
  shared_->refresh();
}

SettingsStore::SettingsStore() : SettingsStore(QCoreApplication::applicationName()) {}

SettingsStore::~SettingsStore() {
  if (changed_) sync();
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
  QMutexLocker lock(&shared_->mutex);
  return shared_->values.value(normalized(key), defaultValue);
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
  QMutexLocker lock(&shared_->mutex);
  return shared_->values.contains(normalized(key));
}

void SettingsStore::setValue(const QString& key, const QVariant& value) {
  const QString k = normalized(key);
  if (k.isEmpty()) return;
  QMutexLocker lock(&shared_->mutex);
  shared_->change({k, value, false});
  changed_ = true;
}

void SettingsStore::remove(const QString& key) {
  QMutexLocker lock(&shared_->mutex);
  shared_->change({normalized(key), QVariant(), true});
  changed_ = true;
}

bool SettingsStore::sync() {
  changed_ = false;
  QMutexLocker lock(&shared_->mutex);
  shared_->refresh();
  failure_.clear();
  if (shared_->pending.isEmpty()) return true;
  return shared_->write(&failure_);
}

QString SettingsStore::fileName() const { return shared_->path; }

}  // namespace ui
