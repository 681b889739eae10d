// The writer seen from outside: its system calls, watched by a preloaded
// library, and the writer killed at chosen moments of its write. Each way of
// writing runs on a file system that takes an unnamed new file and on one
// that does not, as the user running the tests and, under root, as an
// ordinary user too.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdlib>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "disk_room.h"
#include "platform/files/whole_file.h"

namespace {

using testenv::bytesOf;
using testenv::entriesOf;

constexpr uid_t kNobody = 65534;
constexpr int kBytes = 30000;

QByteArray pattern(qsizetype n) {
  QByteArray out(n, '\0');
  for (qsizetype i = 0; i < n; ++i) out[i] = char('a' + i % 26);
  return out;
}

// Who writes, and on what file system.
struct Setting {
  bool tmpfile;   // the file system takes O_TMPFILE
  bool ordinary;  // run as an ordinary user (root drops to nobody)
  std::string name() const {
    return std::string(tmpfile ? "unnamed new file" : "named file beside") + (ordinary ? ", ordinary user" : "");
  }
};

std::vector<Setting> settings() {
  std::vector<Setting> all{{true, false}, {false, false}};
  if (::geteuid() == 0) all.insert(all.end(), {{true, true}, {false, true}});
  return all;
}

// A folder the writer may use, its log kept apart from it.
class Place {
 public:
  explicit Place(const Setting& s) : setting_(s) {
    if (s.ordinary) {
      for (const QTemporaryDir* d : {&folder_, &logs_})
        EXPECT_EQ(::chown(QFile::encodeName(d->path()).constData(), kNobody, kNobody), 0);
    }
  }
  QString file(const QString& name = QStringLiteral("成绩册.xlsx")) const { return folder_.filePath(name); }
  QString folder() const { return folder_.path(); }
  // An old file at `path`, the writer's own.
  void plant(const QString& path) const {
    ASSERT_TRUE(files::writeWhole(path, "old", nullptr));
    if (setting_.ordinary) ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kNobody, kNobody), 0);
  }
  QString log() const { return logs_.filePath(QStringLiteral("calls.log")); }
  // A link to `path` from another folder (the logs' own).
  QString linkTo(const QString& path) const {
    const QString link = logs_.filePath(QStringLiteral("link.xlsx"));
    EXPECT_TRUE(QFile::link(path, link));
    return link;
  }

  // Runs the writer with the shim's `faults`; waits for it to end.
  QProcess* start(const QStringList& args, const QStringList& faults = {}) {
    auto* p = new QProcess;
    processes_.emplace_back(p);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(WRITE_CALLS_SHIM));
    env.insert(QStringLiteral("WRITE_SHIM_LOG"), log());
    // A sanitized writer takes the preloaded library ahead of its runtime.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    if (!setting_.tmpfile) env.insert(QStringLiteral("WRITE_SHIM_NO_TMPFILE"), QStringLiteral("1"));
    for (const QString& f : faults) env.insert(f.section(u'=', 0, 0), f.section(u'=', 1));
    p->setProcessEnvironment(env);
    if (setting_.ordinary) {
      p->setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(9);
      });
    }
    p->start(QStringLiteral(WHOLE_FILE_WRITER), args);
    EXPECT_TRUE(p->waitForStarted(30000));
    return p;
  }
  QString run(const QStringList& args, const QStringList& faults = {}, int* exitCode = nullptr) {
    QProcess* p = start(args, faults);
    EXPECT_TRUE(p->waitForFinished(120000));
    if (exitCode) *exitCode = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
    return QString::fromUtf8(p->readAllStandardOutput()).trimmed();
  }

  QStringList calls() const { return QString::fromUtf8(bytesOf(log())).split(u'\n', Qt::SkipEmptyParts); }

 private:
  Setting setting_;
  QTemporaryDir folder_, logs_;
  std::vector<std::unique_ptr<QProcess>> processes_;
};

QString inode(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return QString();
  return QStringLiteral("%1:%2").arg(qulonglong(st.st_dev)).arg(qulonglong(st.st_ino));
}

// Each way of writing, with whether a file is already there to replace.
struct Way {
  const char* how;
  bool replaces;
};
constexpr Way kWays[] = {{"whole", true}, {"stream", true}, {"at", true}, {"keep", false}};

// The file is synced before it is put in place, the folder after, and the
// file placed is the one synced and left at the path.
TEST(WholeFileCalls, TheFileIsSyncedBeforeItIsPutInPlaceAndTheFolderAfter) {
  for (const Setting& s : settings()) {
    for (const Way& w : kWays) {
      // Through a link in another folder, the folder synced is the file's.
      for (const bool throughLink : {false, true}) {
        SCOPED_TRACE(s.name() + ", " + w.how + (throughLink ? ", through a link" : ""));
        Place place(s);
        const QString path = place.file();
        if (w.replaces) place.plant(path);
        const QString given = throughLink ? place.linkTo(path) : path;
        int code = -1;
        EXPECT_EQ(place.run({QString::fromLatin1(w.how), given, QString::number(kBytes)}, {}, &code), "ok");
        EXPECT_EQ(code, 0);
        EXPECT_EQ(bytesOf(path), pattern(kBytes));
        EXPECT_EQ(entriesOf(place.folder()), QStringList{QFileInfo(path).fileName()});

        const QStringList calls = place.calls();
        const QString placed = inode(path);
        const qsizetype put = calls.indexOf(QStringLiteral("place %1 %2").arg(placed, path));
        const qsizetype synced = calls.indexOf(QStringLiteral("fsync file %1 ok").arg(placed));
        const qsizetype closed = calls.indexOf(QStringLiteral("close file %1").arg(placed), synced);
        const qsizetype folderSynced =
            calls.indexOf(QStringLiteral("fsync folder %1 ok").arg(inode(place.folder())), put);
        EXPECT_GE(put, 0) << "the file written is never put at its path";
        EXPECT_GE(synced, 0) << "the file is never synced";
        EXPECT_LT(synced, put) << "the file is put in place before it is synced";
        EXPECT_GT(closed, synced) << "the file is not closed after its sync";
        EXPECT_GT(folderSynced, put) << "the folder is not synced after the file is put in it";
        if (testing::Test::HasFailure()) ADD_FAILURE() << calls.join(u'\n').toStdString();
      }
    }
  }
}

// A sync the disk fails: the write is refused naming the file, the old file
// stays byte for byte, and nothing is left beside it or put in place.
TEST(WholeFileCalls, AFailedSyncRefusesTheWrite) {
  for (const Setting& s : settings()) {
    for (const Way& w : kWays) {
      SCOPED_TRACE(s.name() + ", " + w.how);
      Place place(s);
      const QString path = place.file();
      if (w.replaces) place.plant(path);
      int code = -1;
      EXPECT_EQ(place.run({QString::fromLatin1(w.how), path, QString::number(kBytes)},
                          {QStringLiteral("WRITE_SHIM_FSYNC_EIO=1")}, &code),
                QStringLiteral("写入文件“%1”时磁盘出错。").arg(path));
      EXPECT_EQ(code, 1);
      EXPECT_EQ(bytesOf(path), w.replaces ? QByteArray("old") : QByteArray());
      EXPECT_EQ(entriesOf(place.folder()), w.replaces ? QStringList{QFileInfo(path).fileName()} : QStringList{});
      for (const QString& call : place.calls()) EXPECT_FALSE(call.endsWith(u' ' + path)) << call.toStdString();
    }
  }
}

// A writer killed (kill -9) at a moment of its write: what it left beside the
// file (never anything, where the file system takes an unnamed new file) is
// gone after the next write of that file, which writes the file whole.
TEST(WholeFileCalls, AWriterKilledMidWriteLeavesNothingThatPilesUp) {
  struct Moment {
    const char* name;
    const char* fault;  // the shim's kill, or none: killed while paused mid-write
    bool leavesANameWithTmpfile;
  } moments[] = {
      {"mid-write", nullptr, false},
      {"at its sync", "WRITE_SHIM_KILL_AT=fsync", false},
      // Linked in under its hidden name, not yet renamed onto the file.
      {"between its link and its rename", "WRITE_SHIM_KILL_AT=place2", true},
  };
  // A name as long as the folder takes has a hidden name cut to fit.
  const QString names[] = {QStringLiteral("page.htm"), QString(QStringLiteral("赛")).repeated(85)};
  for (const Setting& s : settings()) {
    for (const Moment& m : moments) {
      for (const QString& name : names) {
        if (!s.tmpfile && m.leavesANameWithTmpfile) continue;  // a named file beside is placed by one call
        SCOPED_TRACE(s.name() + ", killed " + m.name + ", " + std::to_string(name.size()) + " characters");
        Place place(s);
        const QString path = place.file(name);
        place.plant(path);
        for (int kill = 0; kill < 3; ++kill) {
          if (m.fault) {
            int code = 0;
            place.run({QStringLiteral("stream"), path, QString::number(kBytes)}, {QString::fromLatin1(m.fault)}, &code);
            EXPECT_EQ(code, -1) << "the writer was not killed";
          } else {
            QProcess* p = place.start({QStringLiteral("stream"), path, QString::number(kBytes), QStringLiteral("pause")});
            ASSERT_TRUE(p->waitForReadyRead(60000));
            EXPECT_EQ(p->readLine().trimmed(), "writing");
            ::kill(pid_t(p->processId()), SIGKILL);
            EXPECT_TRUE(p->waitForFinished(60000));
          }
          EXPECT_EQ(bytesOf(path), QByteArray("old"));
        }
        const QStringList left = entriesOf(place.folder());
        if (s.tmpfile && !m.leavesANameWithTmpfile)
          EXPECT_EQ(left, QStringList{name});
        else
          EXPECT_EQ(left.size(), 2) << left.join(u' ').toStdString();  // the last kill's, not one for each
        int code = -1;
        EXPECT_EQ(place.run({QStringLiteral("whole"), path, QStringLiteral("100")}, {}, &code), "ok");
        EXPECT_EQ(bytesOf(path), pattern(100));
        EXPECT_EQ(entriesOf(place.folder()), QStringList{name});
      }
    }
  }
}

// A writer still at work keeps its file beside: another write of the same
// file removes only what writers that are gone left, and the first writer
// then puts its whole file in place.
TEST(WholeFileCalls, AWriterAtWorkKeepsItsFileBeside) {
  for (const Setting& s : settings()) {
    if (s.tmpfile) continue;  // an unnamed file cannot be taken
    SCOPED_TRACE(s.name());
    Place place(s);
    const QString path = place.file(QStringLiteral("page.htm"));
    place.plant(path);
    QProcess* first = place.start({QStringLiteral("stream"), path, QString::number(kBytes), QStringLiteral("pause")});
    ASSERT_TRUE(first->waitForReadyRead(60000));
    EXPECT_EQ(first->readLine().trimmed(), "writing");
    EXPECT_EQ(entriesOf(place.folder()).size(), 2);
    int code = -1;
    EXPECT_EQ(place.run({QStringLiteral("whole"), path, QStringLiteral("100")}, {}, &code), "ok");
    EXPECT_EQ(bytesOf(path), pattern(100));
    EXPECT_EQ(entriesOf(place.folder()).size(), 2);
    first->write("go\n");
    ASSERT_TRUE(first->waitForFinished(60000));
    EXPECT_EQ(first->readAll().trimmed(), "ok");
    EXPECT_EQ(bytesOf(path), pattern(kBytes));
    EXPECT_EQ(entriesOf(place.folder()), QStringList{QStringLiteral("page.htm")});
  }
}

// Another write of the same file starting at the worst moment of a first
// one (its whole file linked in under its hidden name, or synced under it,
// not yet moved onto the file) finds that name held, and leaves it: the
// first write then puts its file in place.
TEST(WholeFileCalls, AFileOnItsWayIsHeldFromAnotherWritersCleanUp) {
  for (const Setting& s : settings()) {
    SCOPED_TRACE(s.name());
    Place place(s);
    const QString path = place.file(QStringLiteral("page.htm"));
    place.plant(path);
    const QString second = QStringLiteral("'%1' whole '%2' 100 >/dev/null").arg(QStringLiteral(WHOLE_FILE_WRITER), path);
    int code = -1;
    EXPECT_EQ(place.run({QStringLiteral("stream"), path, QString::number(kBytes)},
                        {QStringLiteral("WRITE_SHIM_RUN_AT=") + (s.tmpfile ? "place1" : "fsync1"),
                         QStringLiteral("WRITE_SHIM_RUN=") + second},
                        &code),
              "ok");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(bytesOf(path), pattern(kBytes));
    EXPECT_EQ(entriesOf(place.folder()), QStringList{QStringLiteral("page.htm")});
    EXPECT_FALSE(place.calls().contains(QStringLiteral("run failed")));
  }
}

// File systems that lack what the writer uses first: no locks (a network
// disk without its lock service), and neither unnamed files, hard links nor
// a no-replace rename (a FAT stick through FUSE). Every way writes the file
// whole and leaves nothing beside it, time after time; a file that must not
// be replaced is still refused with the true reason.
TEST(WholeFileCalls, FileSystemsWithoutLocksOrLinksAreWritten) {
  const struct {
    const char* name;
    QStringList faults;
  } systems[] = {
      {"no locks", {QStringLiteral("WRITE_SHIM_FLOCK=ENOLCK"), QStringLiteral("WRITE_SHIM_NO_TMPFILE=1")}},
      {"no locks, unnamed files", {QStringLiteral("WRITE_SHIM_FLOCK=ENOLCK")}},
      {"a FAT stick", {QStringLiteral("WRITE_SHIM_FAT=1")}},
      {"a FAT stick on a network disk", {QStringLiteral("WRITE_SHIM_FAT=1"), QStringLiteral("WRITE_SHIM_FLOCK=ENOLCK")}},
  };
  for (const auto& fs : systems) {
    for (const Way& w : kWays) {
      SCOPED_TRACE(std::string(fs.name) + ", " + w.how);
      Place place(Setting{true, false});
      const QString path = place.file();
      if (w.replaces) place.plant(path);
      for (int round = 0; round < 2; ++round) {
        int code = -1;
        EXPECT_EQ(place.run({QString::fromLatin1(w.how), path, QString::number(kBytes + round)}, fs.faults, &code),
                  w.replaces || round == 0 ? QStringLiteral("ok") : QStringLiteral("文件“%1”已存在。\nexisted").arg(path));
        EXPECT_EQ(bytesOf(path), pattern(w.replaces ? kBytes + round : kBytes));
        EXPECT_EQ(entriesOf(place.folder()), QStringList{QFileInfo(path).fileName()});
      }
    }
  }
}

// A file that must not be replaced, made by someone else while the writer
// writes or just before it moves its file there, is left alone: the writer
// is refused and tells that a file stood there (the caller then uses it, or
// tries the next name), on every file system.
TEST(WholeFileCalls, AFileThatAppearsMidWriteIsNotReplaced) {
  const QStringList none;
  const QStringList fat{QStringLiteral("WRITE_SHIM_FAT=1")};
  for (const Setting& s : settings()) {
    for (const QStringList* faults : {&none, &fat}) {
      for (const bool atTheMove : {false, true}) {
        SCOPED_TRACE(s.name() + (faults == &fat ? ", a FAT stick" : "") + (atTheMove ? ", at the move" : ", mid-write"));
        Place place(s);
        const QString path = place.file();
        QString told;
        if (atTheMove) {
          told = place.run({QStringLiteral("keep"), path, QString::number(kBytes)},
                           *faults + QStringList{QStringLiteral("WRITE_SHIM_RUN_AT=fsync1"),
                                                 QStringLiteral("WRITE_SHIM_RUN=printf old > '%1'").arg(path)});
        } else {
          QProcess* p =
              place.start({QStringLiteral("keep"), path, QString::number(kBytes), QStringLiteral("pause")}, *faults);
          ASSERT_TRUE(p->waitForReadyRead(60000));
          EXPECT_EQ(p->readLine().trimmed(), "writing");
          place.plant(path);
          p->write("go\n");
          ASSERT_TRUE(p->waitForFinished(60000));
          told = QString::fromUtf8(p->readAll()).trimmed();
        }
        EXPECT_EQ(told, QStringLiteral("文件“%1”已存在。\nexisted").arg(path));
        EXPECT_EQ(bytesOf(path), QByteArray("old"));
        EXPECT_EQ(entriesOf(place.folder()), QStringList{QFileInfo(path).fileName()});
        EXPECT_FALSE(place.calls().contains(QStringLiteral("run failed")));
      }
    }
  }
}

// The file swapped for a link (to a file elsewhere) while it is written, or
// after the writer's check and before its move: the writer is refused,
// saying so naming the file; the link and the file it names stay as they
// are, and nothing is left beside.
TEST(WholeFileCalls, AFileSwappedForALinkWhileWrittenIsToldAsChanged) {
  for (const Setting& s : settings()) {
    // After its sync; with an unnamed file, after its link under a hidden name.
    QStringList moments{QString(), QStringLiteral("fsync1")};
    if (s.tmpfile) moments << QStringLiteral("place1");
    for (const QString& at : moments) {
      SCOPED_TRACE(s.name() + ", swapped " + (at.isEmpty() ? std::string("mid-write") : "at " + at.toStdString()));
      Place place(s);
      const QString path = place.file();
      const QString other = place.file(QStringLiteral("other.xlsx"));
      place.plant(path);
      place.plant(other);
      const QString swap = QStringLiteral("rm '%1' && ln -s other.xlsx '%1'").arg(path);
      QString told;
      int code = -1;
      if (at.isEmpty()) {
        QProcess* p = place.start({QStringLiteral("stream"), path, QString::number(kBytes), QStringLiteral("pause")});
        ASSERT_TRUE(p->waitForReadyRead(60000));
        EXPECT_EQ(p->readLine().trimmed(), "writing");
        ASSERT_EQ(std::system(swap.toLocal8Bit().constData()), 0);
        p->write("go\n");
        ASSERT_TRUE(p->waitForFinished(60000));
        told = QString::fromUtf8(p->readAll()).trimmed();
        code = p->exitCode();
      } else {
        told = place.run({QStringLiteral("stream"), path, QString::number(kBytes)},
                         {QStringLiteral("WRITE_SHIM_RUN_AT=") + at, QStringLiteral("WRITE_SHIM_RUN=") + swap}, &code);
      }
      EXPECT_EQ(told, QStringLiteral("文件“%1”在写入期间被其他程序更换，未写入。").arg(path));
      EXPECT_EQ(code, 1);
      EXPECT_EQ(QFileInfo(path).symLinkTarget(), other);
      EXPECT_EQ(bytesOf(other), QByteArray("old"));
      EXPECT_EQ(entriesOf(place.folder()), (QStringList{QStringLiteral("other.xlsx"), QFileInfo(path).fileName()}));
      EXPECT_FALSE(place.calls().contains(QStringLiteral("run failed")));
    }
  }
}

// A stick whose file system stores no mode or owner (FAT through FUSE:
// ENOSYS), or whose files are all another user's (a stick mounted for every
// user: EPERM), is written time after time while the new file gives no one
// more than the old one did; where it would, the write is refused and the
// old file stays.
TEST(WholeFileCalls, AModeOrOwnerAStickCannotTakeFailsOnlyAWriteThatWouldGiveMore) {
  const struct {
    const char* name;
    int err;
    mode_t old;  // 0: as the writer makes a file here
    bool written;
  } cases[] = {
      {"no mode stored", ENOSYS, 0, true},
      {"no right to set it", EPERM, 0, true},
      {"the old file open to all", EPERM, 0666, true},
      {"the old file its owner's alone", EPERM, 0600, false},
      {"no mode stored, the old file its owner's alone", ENOSYS, 0600, false},
  };
  for (const Setting& s : settings()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(s.name() + ", " + c.name);
      Place place(s);
      const QString path = place.file();
      place.plant(path);
      if (c.old) ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.old), 0);
      const struct stat before = [&] {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st;
      }();
      const QStringList faults{QStringLiteral("WRITE_SHIM_FCHMOD=%1").arg(c.err),
                               QStringLiteral("WRITE_SHIM_FCHOWN=%1").arg(c.err)};
      for (int round = 0; round < 2; ++round) {
        int code = -1;
        EXPECT_EQ(place.run({QStringLiteral("whole"), path, QString::number(kBytes + round)}, faults, &code),
                  c.written ? QStringLiteral("ok") : QStringLiteral("没有写入文件“%1”的权限。").arg(path));
        EXPECT_EQ(bytesOf(path), c.written ? pattern(kBytes + round) : QByteArray("old"));
        EXPECT_EQ(entriesOf(place.folder()), QStringList{QFileInfo(path).fileName()});
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
        EXPECT_EQ(after.st_uid, before.st_uid);
        if (!c.written) EXPECT_EQ(after.st_mode, before.st_mode);
      }
    }
  }
}

}  // namespace
