#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRect>
#include <QSettings>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "disk_room.h"
#include "platform/ui/ini_format.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/prompter.h"
#include "platform/ui/settings_store.h"
#include "test_env.h"
#include "ordinary_user.h"

TEST(SettingsStore, RoundTripLandsInTheUserConfigFolder) {
  {
    ui::SettingsStore s("Vozer");
    s.saveSetting("Xiangs", 17);
    s.saveSetting("Note", "项目");
    s.setValue("net/server", "http://127.0.0.1:8080");
    ASSERT_TRUE(s.sync());
    EXPECT_TRUE(s.fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + "/"))
        << s.fileName().toStdString();
  }
  ui::SettingsStore again("Vozer");
  EXPECT_EQ(again.getSetting("Xiangs", 1), 17);
  EXPECT_EQ(again.getSetting("Xiangs", "1"), "17");
  EXPECT_EQ(again.getSetting("Note", ""), "项目");
  EXPECT_EQ(again.getSetting("Zus", 1), 1);
  EXPECT_EQ(again.text("net/server"), "http://127.0.0.1:8080");
  EXPECT_FALSE(again.contains("Xiangs"));  // counts live in their section only

  QFile f(again.fileName());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString ini = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(ini.contains("[Sections]"));
  EXPECT_TRUE(ini.contains("Xiangs=17"));

  // Each program has its own store.
  EXPECT_EQ(ui::SettingsStore("Reravi").getSetting("Xiangs", 1), 1);
}

TEST(SettingsStore, NonNumericCountGivesTheDefault) {
  ui::SettingsStore s("Check");
  s.saveSetting("CurXZ", "abc");
  EXPECT_EQ(s.getSetting("CurXZ", 5), 5);
  s.saveSetting("CurXZ", " 12 ");
  EXPECT_EQ(s.getSetting("CurXZ", 5), 12);
}

namespace {

using testenv::bytesOf;
using testenv::entriesOf;
// Sets or unsets an environment variable for one scope.
struct EnvGuard {
  QByteArray name, old;
  bool had;
  EnvGuard(const char* n, const QByteArray* value) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n)) {
    if (value) qputenv(n, *value); else qunsetenv(n);
  }
  ~EnvGuard() {
    if (had) qputenv(name.constData(), old); else qunsetenv(name.constData());
  }
};
}  // namespace

TEST(ProgramFolder, EnvironmentWinsElseDataHomeAndTheFolderIsCreated) {
  const QString custom = testenv::freshDir("pf") + "/nested/Vozer";
  const QByteArray customBytes = custom.toLocal8Bit();
  {
    EnvGuard g("VOZER_FOLDER", &customBytes);
    EXPECT_EQ(ui::programFolder("Vozer"), custom);
    EXPECT_TRUE(QFileInfo(custom).isDir());
    EXPECT_EQ(ui::programFile("Vozer", "sap.urf"), custom + "/sap.urf");
  }
  const QByteArray empty;
  {
    EnvGuard g("TEAMENTRY_FOLDER", &empty);
    const QString expected = qEnvironmentVariable("XDG_DATA_HOME") + "/Teamentry";
    EXPECT_EQ(ui::programFolder("Teamentry"), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
  }
  {
    EnvGuard g("CHECK_FOLDER", nullptr);
    EXPECT_EQ(ui::programFolder("Check"), qEnvironmentVariable("XDG_DATA_HOME") + "/Check");
  }
}

// Why a program cannot keep its files in its folder is told by the
// system's reason, naming the folder; a folder it can use is let be.
TEST(ProgramFolder, AFolderThatCannotBeUsedIsToldWhy) {
  const QString dir = testenv::freshDir("pfwhy");
  const QString plain = dir + "/plain";
  {
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const struct {
    QString folder;
    QString told;
  } cases[] = {
      {dir + "/made/Teamentry", ""},
      {plain, "无法建立程序文件夹：文件“" + plain + "”的路径中有一部分不是文件夹，无法写入。"},
      {plain + "/Teamentry",
       "无法建立程序文件夹：文件“" + plain + "/Teamentry”的路径中有一部分不是文件夹，无法写入。"},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::folderFailure(c.folder), c.told) << c.folder.toStdString();
  EXPECT_TRUE(QFileInfo(dir + "/made/Teamentry").isDir());
}

// A folder that is there but that the program may not write, and one it may
// not make, run as an ordinary user (nobody, when the test runs as root, in
// a process of its own): the reason, not that the folder could not be made.
TEST(ProgramFolderDeathTest, AFolderTheUserMayNotWriteIsToldSo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto asOrdinaryUser = [] {
    char base[] = "/tmp/pfolder-XXXXXX";
    testenv::becomeOrdinaryUserIn(base);
    const QString locked = QString::fromLocal8Bit(base) + "/locked";
    if (::mkdir(QFile::encodeName(locked).constData(), 0555) != 0) std::exit(3);
    // Writable but not searchable: no file in it can be reached.
    const QString unsearchable = QString::fromLocal8Bit(base) + "/unsearchable";
    if (::mkdir(QFile::encodeName(unsearchable).constData(), 0666) != 0) std::exit(3);
    const QString there = ui::folderFailure(locked);
    const QString under = ui::folderFailure(locked + "/Teamentry");
    const QString unreached = ui::folderFailure(unsearchable);
    ::rmdir(QFile::encodeName(locked).constData());
    ::rmdir(QFile::encodeName(unsearchable).constData());
    ::rmdir(base);
    const bool ok = there == "无法使用程序文件夹：没有写入文件“" + locked + "”的权限。" &&
                    under == "无法建立程序文件夹：没有写入文件“" + locked + "/Teamentry”的权限。" &&
                    unreached == "无法使用程序文件夹：没有写入文件“" + unsearchable + "”的权限。";
    std::fprintf(stderr, "%s\n%s\n%s\n", there.toUtf8().constData(), under.toUtf8().constData(),
                 unreached.toUtf8().constData());
    std::exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(asOrdinaryUser(), ::testing::ExitedWithCode(0), "");
}

// A settings file edited by hand: a value with commas and no quotes is a list
// to the INI reader; every text setting gives it back as it was written.
TEST(SettingsStore, UnquotedCommaValueWrittenByHandReadsBackAsItsText) {
  const QString program = QStringLiteral("HandWritten");
  const QString dir = qEnvironmentVariable("XDG_CONFIG_HOME") + "/" + program;
  ASSERT_TRUE(QDir().mkpath(dir));
  QFile f(dir + "/" + program + ".ini");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("[Stations]\n"
          "KnownNumbers=13900000001,13900000002,13900000003\n"
          "One=13900000001\n"
          "Quoted=\"13900000001,13900000002\"\n"
          "[Sections]\n"
          "Note=a,b\n"
          "Count=1,2\n");
  f.close();

  ui::SettingsStore s(program);
  EXPECT_EQ(s.text("Stations/KnownNumbers"), "13900000001,13900000002,13900000003");
  EXPECT_EQ(s.text("Stations/One"), "13900000001");
  EXPECT_EQ(s.text("Stations/Quoted"), "13900000001,13900000002");
  EXPECT_EQ(s.getSetting("Note", ""), "a,b");
  EXPECT_EQ(s.getSetting("Count", 7), 7);  // a list is no whole number
}

namespace {
void put(const QString& path, const QByteArray& bytes) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

QString settingsFileOf(const QString& program) {
  return qEnvironmentVariable("XDG_CONFIG_HOME") + "/" + program + "/" + program + ".ini";
}
}  // namespace

// The file stays Qt's INI, byte for byte as QSettings itself writes the same
// changes over the same file: sections keep the order they were written in
// by hand, keys and Chinese text are written as Qt writes them.
TEST(SettingsStore, TheFileIsWrittenAsQtWritesIt) {
  const QString program = QStringLiteral("AsQtWrites");
  const QByteArray byHand = "[Stations]\nKnownNumbers=13900000001,13900000002\n"
                            "[Ports]\nCOM1=/dev/ttyUSB0\nCOM2=/dev/ttyUSB1\n"
                            "[Sections]\nXiangs=3\n";
  put(settingsFileOf(program), byHand);
  const QString copy = testenv::freshDir("settings") + "/copy.ini";
  put(copy, byHand);

  const auto change = [](auto& s) {
    s.setValue("Sections/Zus", "2");
    s.setValue("Sections/Note", QStringLiteral("一百米, 决赛"));
    s.remove("Ports/COM2");
    s.setValue("net/server", "http://127.0.0.1:8080");
    s.setValue("net/timeout", 10);
    s.remove("Stations");
  };
  {
    ui::SettingsStore store(program);
    change(store);
    ASSERT_TRUE(store.sync()) << store.failureText().toStdString();
    EXPECT_TRUE(store.failureText().isEmpty());
  }
  {
    QSettings qt(copy, QSettings::IniFormat);
    change(qt);
  }
  EXPECT_EQ(bytesOf(settingsFileOf(program)).toStdString(), bytesOf(copy).toStdString());
  EXPECT_EQ(entriesOf(QFileInfo(settingsFileOf(program)).path()), QStringList{program + ".ini"});
}

// Each store writes its changes over the file as it stands when it writes:
// the changes of two stores of one file both land, and a store made after
// the file was edited by hand reads the edit.
TEST(SettingsStore, EachStoreWritesOverTheFileAsItStands) {
  const QString program = QStringLiteral("TwoStores");
  {
    ui::SettingsStore first(program);
    ui::SettingsStore second(program);
    first.setValue("Ports/COM5", "/dev/ttyACM0");
    first.setValue("Ports/COM6", "/dev/ttyACM1");
    second.saveSetting("CurXZ", "002");
    EXPECT_FALSE(QFile::exists(settingsFileOf(program)));  // nothing written before a store writes
    ASSERT_TRUE(first.sync()) << first.failureText().toStdString();
    second.remove("Ports/COM5");  // written by the other store after this one read the file
  }
  {
    QSettings written(settingsFileOf(program), QSettings::IniFormat);
    EXPECT_EQ(written.allKeys(), (QStringList{"Ports/COM6", "Sections/CurXZ"}));
    EXPECT_EQ(written.value("Sections/CurXZ").toString(), "002");
  }
  put(settingsFileOf(program), "[Sections]\nCurXZ=007\n[Ports]\nCOM1=/dev/pts/4\n");
  ui::SettingsStore again(program);
  EXPECT_EQ(again.getSetting("CurXZ", ""), "007");
  EXPECT_EQ(again.text("Ports/COM1"), "/dev/pts/4");
  EXPECT_FALSE(again.contains("Ports/COM6"));
}

// After its save a store holds the file as it wrote it, the values another
// program saved meanwhile with its own, and its next save writes only what
// changed since: a value another program saved after it is not written over
// with the store's older one.
TEST(SettingsStore, AfterItsSaveAStoreHoldsTheFileAndWritesOnlyNewChanges) {
  const QString program = QStringLiteral("AfterItsSave");
  ui::SettingsStore a(program);
  a.saveSetting("CurXZ", 1);
  ASSERT_TRUE(a.sync()) << a.failureText().toStdString();
  {
    ui::SettingsStore b(program);
    b.setValue("Ports/COM5", "/dev/ttyACM0");
    b.saveSetting("CurXZ", 2);
    ASSERT_TRUE(b.sync()) << b.failureText().toStdString();
  }
  a.saveSetting("Xiangs", 7);
  ASSERT_TRUE(a.sync()) << a.failureText().toStdString();
  EXPECT_EQ(a.text("Ports/COM5"), "/dev/ttyACM0");
  EXPECT_EQ(a.getSetting("CurXZ", 0), 2);
  EXPECT_EQ(bytesOf(settingsFileOf(program)), "[Ports]\nCOM5=/dev/ttyACM0\n\n[Sections]\nCurXZ=2\nXiangs=7\n");
}

// A file written again at once, at the same size, is read as it was last
// written by every store made after. On a disk in memory the writes follow
// each other within a millisecond.
TEST(SettingsStore, AFileWrittenAgainAtOnceIsReadAsWritten) {
  testenv::SmallDisk disk(1024 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  const QString program = QStringLiteral("AgainAtOnce");
  ASSERT_TRUE(QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME")));
  ASSERT_TRUE(QFile::link(disk.path(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/" + program));
  const QByteArray tmp = QFile::encodeName(disk.file("tmp"));
  ASSERT_TRUE(QDir().mkpath(disk.file("tmp")));
  EnvGuard tmpdir("TMPDIR", &tmp);
  for (int k = 0; k < 200; ++k) {
    const QString heat = QString::number(101 + k % 2);
    {
      ui::SettingsStore store(program);
      store.saveSetting("CurXZ", heat);
      ASSERT_TRUE(store.sync()) << store.failureText().toStdString();
    }
    ASSERT_EQ(ui::SettingsStore(program).getSetting("CurXZ", "").toStdString(), heat.toStdString()) << k;
  }
  EXPECT_EQ(entriesOf(disk.path()), (QStringList{program + ".ini", "tmp"}));
  EXPECT_EQ(entriesOf(disk.file("tmp")), QStringList{});  // no copy left among the temporary files
}

// A settings file with lines Qt's settings cannot read (edited by hand, or
// cut short by an earlier version on a full disk): the change is written as
// QSettings writes it over that file, the lines it cannot read dropped as it
// drops them, with nothing beside the file.
TEST(SettingsStore, LinesQtCannotReadAreDroppedAndTheChangeWritten) {
  const struct {
    const char* what;
    QByteArray bytes;
    QByteArray dropped;
  } files[] = {
      {"a line without =", "[Sections]\nXiangs=3\ngarbage line\n[net]\nserver=a\n", "garbage"},
      {"a section without ]", "[net\nserver=a\n[Sections]\nXiangs=3\n", "[net\n"},
      {"cut in a key", "[Sections]\nXiangs=3\n[Stations]\nKnownNu", "KnownNu"},
      {"cut in a section", "[Sections]\nXiangs=3\n[Stat", "[Stat"},
  };
  int n = 0;
  for (const auto& f : files) {
    SCOPED_TRACE(f.what);
    const QString program = QStringLiteral("Unreadable%1").arg(n++);
    put(settingsFileOf(program), f.bytes);
    const QString copy = testenv::freshDir("unreadable") + "/copy.ini";
    put(copy, f.bytes);
    {
      ui::SettingsStore store(program);
      EXPECT_EQ(store.getSetting("Xiangs", 0), 3);
      store.saveSetting("Zus", 4);
      ASSERT_TRUE(store.sync()) << store.failureText().toStdString();
      EXPECT_TRUE(store.failureText().isEmpty());
    }
    QSettings(copy, QSettings::IniFormat).setValue("Sections/Zus", "4");
    const QByteArray written = bytesOf(settingsFileOf(program));
    EXPECT_EQ(written.toStdString(), bytesOf(copy).toStdString());
    EXPECT_FALSE(written.contains(f.dropped)) << written.toStdString();
    ui::SettingsStore again(program);
    EXPECT_EQ(again.getSetting("Xiangs", 0), 3);
    EXPECT_EQ(again.getSetting("Zus", 0), 4);
    EXPECT_EQ(entriesOf(QFileInfo(settingsFileOf(program)).path()), QStringList{program + ".ini"});
  }
}

namespace {
// A settings file of some 9 KB over one of a few hundred bytes.
void growOver(ui::SettingsStore& store) { store.setValue("Notes/long", QString(9000, QLatin1Char('x'))); }

// Takes the prompts shown while it lives.
struct Prompts {
  ui::ScriptedPrompter scripted;
  ui::Prompter* was = ui::setPrompter(&scripted);
  ~Prompts() { ui::setPrompter(was); }
};
}  // namespace

// A disk that takes 0, 2 KB or 6 KB more than the settings file that stood
// there: sync() is false and tells why naming the file, a store that goes
// with changes it cannot write tells it too, and the file stays byte for
// byte with nothing beside it. With room the changes are written whole.
TEST(SettingsStore, AFileTheDiskCannotTakeLeavesTheOldOne) {
  for (rlim_t room : {rlim_t(0), rlim_t(2048), rlim_t(6144)}) {
    SCOPED_TRACE(room);
    const QString program = QStringLiteral("FileSizeLimit%1").arg(room);
    const QString path = settingsFileOf(program);
    {
      ui::SettingsStore store(program);
      store.saveSetting("Xiangs", 12);
      store.setValue("net/server", "http://127.0.0.1:8080");
    }
    const QByteArray old = bytesOf(path);
    ASSERT_FALSE(old.isEmpty());
    const QString tooLarge = QString("文件“%1”超过了系统允许的大小，无法写入。").arg(path);

    Prompts prompts;
    ui::SettingsStore store(program);
    growOver(store);
    {
      testenv::FileSizeLimit limit(old.size() + room);
      EXPECT_FALSE(store.sync());
      EXPECT_EQ(store.failureText().toStdString(), tooLarge.toStdString());
      {
        ui::SettingsStore goes(program);
        growOver(goes);
      }
    }
    EXPECT_EQ(prompts.scripted.texts(), QStringList{"程序设置未能保存：" + tooLarge});
    EXPECT_EQ(bytesOf(path), old);
    EXPECT_EQ(entriesOf(QFileInfo(path).path()), QStringList{program + ".ini"});

    // What could not be written is still there to write.
    ASSERT_TRUE(store.sync()) << store.failureText().toStdString();
    QSettings written(path, QSettings::IniFormat);
    EXPECT_EQ(written.value("Notes/long").toString(), QString(9000, QLatin1Char('x')));
    EXPECT_EQ(written.value("Sections/Xiangs").toString(), "12");
    EXPECT_EQ(entriesOf(QFileInfo(path).path()), QStringList{program + ".ini"});
  }
}
// A real disk filled up: the same, told as a full disk.
TEST(SettingsStore, AFullDiskLeavesTheOldFile) {
  for (qint64 room : {0, 4096, 8192}) {
    SCOPED_TRACE(room);
    testenv::SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    // The program's settings folder is on the small disk.
    const QString program = QStringLiteral("SmallDisk%1").arg(room);
    ASSERT_TRUE(QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME")));
    ASSERT_TRUE(QFile::link(disk.path(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/" + program));
    const QString path = settingsFileOf(program);
    {
      ui::SettingsStore store(program);
      store.saveSetting("Xiangs", 12);
      ASSERT_TRUE(store.sync()) << store.failureText().toStdString();
    }
    const QByteArray old = bytesOf(path);
    disk.leaveRoom(room);

    ui::SettingsStore store(program);
    growOver(store);
    EXPECT_FALSE(store.sync());
    EXPECT_EQ(store.failureText().toStdString(), QString("磁盘已满，文件“%1”无法写入。").arg(path).toStdString());
    EXPECT_EQ(bytesOf(path), old);
    EXPECT_EQ(entriesOf(disk.path()), (QStringList{".filler", program + ".ini"}));
  }
}

// A settings folder on a disk that only reads: told as such, naming the file,
// the file as it was.
TEST(SettingsStore, ADiskThatOnlyReadsLeavesTheOldFile) {
  QTemporaryDir mountPoint;
  const QByteArray at = QFile::encodeName(mountPoint.path());
  if (::mount("tmpfs", at.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=65536") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  struct Unmount {
    QByteArray at;
    ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
  } unmount{at};
  const QString program = QStringLiteral("ReadOnlyDisk");
  ASSERT_TRUE(QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME")));
  ASSERT_TRUE(QFile::link(mountPoint.path(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/" + program));
  const QString path = settingsFileOf(program);
  {
    ui::SettingsStore store(program);
    store.saveSetting("Xiangs", 12);
    ASSERT_TRUE(store.sync()) << store.failureText().toStdString();
  }
  const QByteArray old = bytesOf(path);
  ASSERT_EQ(::mount("tmpfs", at.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);

  ui::SettingsStore store(program);
  store.saveSetting("Zus", 4);
  EXPECT_FALSE(store.sync());
  EXPECT_EQ(store.failureText().toStdString(), QString("文件“%1”所在的磁盘只能读，不能写入。").arg(path).toStdString());
  EXPECT_EQ(bytesOf(path), old);
  EXPECT_EQ(entriesOf(mountPoint.path()), QStringList{program + ".ini"});
}

// A store that goes with a change it cannot write says so, as the chair says
// it at its close; one whose owner synced and was told says nothing more.
TEST(SettingsStore, AStoreThatGoesUnwrittenTellsWhy) {
  const QString program = QStringLiteral("FolderIsAFile");
  put(qEnvironmentVariable("XDG_CONFIG_HOME") + "/" + program, "not a folder");
  const QString cannot = QString("文件“%1”的路径中有一部分不是文件夹，无法写入。").arg(settingsFileOf(program));
  Prompts prompts;
  {
    ui::SettingsStore store(program);
    store.saveSetting("Xiangs", 12);
  }
  EXPECT_EQ(prompts.scripted.texts(), QStringList{"程序设置未能保存：" + cannot});
  prompts.scripted.clear();
  {
    ui::SettingsStore store(program);
    store.saveSetting("Xiangs", 12);
    EXPECT_FALSE(store.sync());
    EXPECT_EQ(store.failureText().toStdString(), cannot.toStdString());
  }
  EXPECT_TRUE(prompts.scripted.texts().isEmpty());
}

// ------------------------------------------------ saves of several programs

namespace {
const QString kTwoPrograms = QStringLiteral("TwoPrograms");
const QString kHeldLock = QStringLiteral("HeldLock");
const QString kByTheLock = QStringLiteral("ByTheLock");

// What a program started by these tests does ("--station <name>"): "save A"
// and "save B" each save 40 times keys of their own into one file, each
// save a store of its own, and begin when told on their input; "hold"
// holds the lock of a file's saves until its input ends.
int settingsProgram(const QString& name) {
  if (name.startsWith(QLatin1String("save by the lock "))) {
    ui::SettingsStore store(kByTheLock + name.section(' ', -1));
    store.saveSetting("Zus", 4);
    const bool saved = store.sync();
    std::puts(store.failureText().toUtf8().constData());
    return saved ? 0 : 1;
  }
  if (name == QLatin1String("hold")) {
    QLockFile lock(settingsFileOf(kHeldLock) + ".lock");
    if (!lock.tryLock(0)) return 2;
    std::puts("locked");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
  }
  const QString who = name.section(' ', 1);
  std::puts("ready");
  std::fflush(stdout);
  if (std::getchar() == EOF) return 3;
  for (int i = 0; i < 40; ++i) {
    ui::SettingsStore store(kTwoPrograms);
    store.setValue(who + "/k" + QString::number(i), i);
    store.setValue(who + "/last", i);
    if (!store.sync()) {
      std::fprintf(stderr, "%s\n", store.failureText().toUtf8().constData());
      return 1;
    }
  }
  return 0;
}
[[maybe_unused]] const bool settingsProgramRegistered = (testenv::setStationMain(&settingsProgram, QStringList{"hold", "save A", "save B"} + QStringList{"save by the lock 0", "save by the lock 1",
                                                          "save by the lock 2", "save by the lock 3"}), true);

// This test program run as `station`, once it has said `line`.
struct Program {
  QProcess process;
  explicit Program(const QString& station, const char* line) {
    process.start(QCoreApplication::applicationFilePath(), {"--station", station});
    while (!process.canReadLine() && process.waitForReadyRead(120000)) {
    }
    EXPECT_EQ(process.readLine().trimmed().toStdString(), line) << process.readAllStandardError().toStdString();
  }
  ~Program() { kill(); }
  // Ends it as `kill -9` would.
  void kill() {
    process.kill();
    process.waitForFinished();
  }
};
}  // namespace

// Two programs each save their own keys into one settings file, 40 saves
// each, at the same time: every value of both ends in the file.
TEST(SettingsStore, TwoProgramsSavingOneFileKeepEveryValueOfBoth) {
  QFile::remove(settingsFileOf(kTwoPrograms));
  Program a("save A", "ready"), b("save B", "ready");
  // Both told before either is waited for: a write to a program is only
  // buffered until then.
  for (Program* p : {&a, &b}) {
    p->process.write("go\n");
    ASSERT_TRUE(p->process.waitForBytesWritten(120000));
  }
  for (Program* p : {&a, &b}) {
    ASSERT_TRUE(p->process.waitForFinished(240000));
    EXPECT_EQ(p->process.exitCode(), 0) << p->process.readAllStandardError().toStdString();
  }
  ui::SettingsStore saved(kTwoPrograms);
  for (const QString who : {"A", "B"}) {
    for (int i = 0; i < 40; ++i) EXPECT_EQ(saved.number(who + "/k" + QString::number(i), -1), i) << who.toStdString();
    EXPECT_EQ(saved.number(who + "/last", -1), 39) << who.toStdString();
  }
  EXPECT_EQ(entriesOf(QFileInfo(saved.fileName()).path()), QStringList{kTwoPrograms + ".ini"});
}

// A save waits while another program saves the file, and not for ever: a
// program that holds the lock and lives fails the save after the wait,
// naming the file, the file as it was; once that program is killed, its lock
// is taken over at once and the save is written.
TEST(SettingsStore, ALockHeldIsWaitedForBoundedlyAndALockOfAKilledProgramTakenOver) {
  const QString path = settingsFileOf(kHeldLock);
  put(path, "[Sections]\nXiangs=3\n");
  Program holder("hold", "locked");
  ui::SettingsStore store(kHeldLock);
  store.saveSetting("Zus", 4);
  QElapsedTimer waited;
  waited.start();
  EXPECT_FALSE(store.sync());
  EXPECT_GE(waited.elapsed(), ui::SettingsStore::kLockWaitMs);
  EXPECT_EQ(store.failureText().toStdString(),
            QString("文件“%1”正被另一个程序保存，等候 10 秒仍未保存完，未能写入。").arg(path).toStdString());
  EXPECT_EQ(bytesOf(path), "[Sections]\nXiangs=3\n");

  holder.kill();
  ASSERT_TRUE(QFile::exists(path + ".lock"));
  ASSERT_TRUE(store.sync()) << store.failureText().toStdString();
  EXPECT_EQ(bytesOf(path), "[Sections]\nXiangs=3\nZus=4\n");
  EXPECT_EQ(entriesOf(QFileInfo(path).path()), QStringList{kHeldLock + ".ini"});
}

// What stands at the lock's name that no program made as its lock is told as
// what it is, naming it, at once: a pipe (which Qt's lock would read for
// ever), a folder, a link, and a pipe at the name Qt's lock takes to take
// over a lock left by a program gone. The save runs in a program of its own,
// so that one that waits fails the test rather than holding it; the file and
// what stands at the name stay as they were.
TEST(SettingsStore, WhatStandsAtTheLocksNameAndIsNoLockFailsTheSaveAtOnce) {
  const QString pipe = testenv::freshDir("bythelock") + "/pipe";
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  auto makePipe = [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; };
  const QString notPlain = "“%1”不是普通文件，不能作为保存设置时的锁文件，文件“%2”未能写入。";
  const struct {
    const char* what;
    const char* at;  // beside the file
    std::function<bool(const QString& lock)> make;
    QString told;
  } cases[] = {
      {"a pipe", ".lock", makePipe, notPlain},
      {"a folder", ".lock", [](const QString& lock) { return QDir().mkpath(lock); },
       "“%1”是一个文件夹，不能作为保存设置时的锁文件，文件“%2”未能写入。"},
      {"a link to a pipe", ".lock", [&](const QString& lock) { return QFile::link(pipe, lock); },
       "“%1”是一个链接，不是程序保存设置时所用的锁文件，文件“%2”未能写入。"},
      {"a pipe beside a lock left behind", ".lock.rmlock",
       [&](const QString& lock) {
         put(lock, "2147483646\n\n\n");  // no such process
         return makePipe(lock + ".rmlock");
       },
       notPlain},
  };
  constexpr int kCases = int(std::size(cases));
  std::unique_ptr<QProcess> saves[kCases];
  struct stat before[kCases] {};
  for (int n = 0; n < kCases; ++n) {
    const QString path = settingsFileOf(kByTheLock + QString::number(n));
    put(path, "[Sections]\nXiangs=3\n");
    ASSERT_TRUE(cases[n].make(path + ".lock")) << cases[n].what;
    ASSERT_EQ(::lstat(QFile::encodeName(path + cases[n].at).constData(), &before[n]), 0) << cases[n].what;
    saves[n] = std::make_unique<QProcess>();
    saves[n]->start(QCoreApplication::applicationFilePath(), {"--station", "save by the lock " + QString::number(n)});
  }
  // All at once, so that saves that wait fail within one bound.
  const QDeadlineTimer bound(60000);
  for (int n = 0; n < kCases; ++n) {
    SCOPED_TRACE(cases[n].what);
    QProcess& save = *saves[n];
    if (!save.waitForFinished(std::max<qint64>(bound.remainingTime(), 1))) {
      ADD_FAILURE() << "the save still waits";
      save.kill();
      save.waitForFinished();
    }
    const QString path = settingsFileOf(kByTheLock + QString::number(n));
    EXPECT_EQ(save.exitCode(), 1) << save.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(save.readAllStandardOutput()).trimmed().toStdString(),
              cases[n].told.arg(path + cases[n].at, path).toStdString());
    EXPECT_EQ(bytesOf(path), "[Sections]\nXiangs=3\n");
    struct stat after {};
    EXPECT_EQ(::lstat(QFile::encodeName(path + cases[n].at).constData(), &after), 0);
    EXPECT_EQ(after.st_mode & S_IFMT, before[n].st_mode & S_IFMT);
  }
}

// The settings folder takes no new file while the file in it may be written
// (as an ordinary user): the folder is named as what refuses, as the writer
// names it, and the file stays as it was.
TEST(SettingsStoreDeathTest, AFolderThatTakesNoNewFileIsNamed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto asOrdinaryUser = [] {
    char base[] = "/tmp/settings-XXXXXX";
    testenv::becomeOrdinaryUserIn(base);
    qputenv("XDG_CONFIG_HOME", base);
    const QString folder = QString::fromLocal8Bit(base) + "/Vozer";
    const QString path = folder + "/Vozer.ini";
    const QByteArray old = "[Sections]\nXiangs=3\n";
    {
      QFile f(path);
      if (!QDir().mkpath(folder) || !f.open(QIODevice::WriteOnly) || f.write(old) != old.size()) std::exit(3);
    }
    if (::chmod(QFile::encodeName(path).constData(), 0666) != 0 ||
        ::chmod(QFile::encodeName(folder).constData(), 0555) != 0)
      std::exit(3);
    ui::SettingsStore store("Vozer");
    store.saveSetting("Zus", 4);
    const bool saved = store.sync();
    const QString told = store.failureText();
    const QByteArray kept = bytesOf(path);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    QDir(QString::fromLocal8Bit(base)).removeRecursively();
    std::fprintf(stderr, "%s\n", told.toUtf8().constData());
    std::exit(!saved && kept == old &&
                      told == QString("没有写入文件夹“%1”的权限，文件“%2”无法写入。").arg(folder, path)
                  ? 0
                  : 1);
  };
  EXPECT_EXIT(asOrdinaryUser(), ::testing::ExitedWithCode(0), "");
}

// Whatever the temporary folder is, or is not, a save neither uses it nor
// cares: nothing is made there, nothing beside the file.
TEST(SettingsStore, TheTemporaryFolderPlaysNoPart) {
  const QString dir = testenv::freshDir("tmpdir");
  put(dir + "/plain", "a file");
  ASSERT_TRUE(QDir().mkpath(dir + "/readonly"));
  ASSERT_TRUE(QFile::setPermissions(dir + "/readonly", QFile::ReadOwner | QFile::ExeOwner));
  ASSERT_TRUE(QDir().mkpath(dir + "/empty"));
  const struct {
    const char* what;
    QString tmpdir;
  } cases[] = {
      {"missing", dir + "/missing"},
      {"a plain file", dir + "/plain"},
      {"read-only", dir + "/readonly"},
      {"writable", dir + "/empty"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray tmpdir = QFile::encodeName(c.tmpdir);
    EnvGuard guard("TMPDIR", &tmpdir);
    const QString program = QStringLiteral("TempFolder%1").arg(n++);
    {
      ui::SettingsStore store(program);
      store.saveSetting("Xiangs", 12);
      ASSERT_TRUE(store.sync()) << store.failureText().toStdString();
    }
    EXPECT_EQ(ui::SettingsStore(program).getSetting("Xiangs", 0), 12);
    EXPECT_EQ(entriesOf(QFileInfo(settingsFileOf(program)).path()), QStringList{program + ".ini"});
  }
  EXPECT_FALSE(QFileInfo::exists(dir + "/missing"));
  EXPECT_EQ(bytesOf(dir + "/plain"), "a file");
  EXPECT_EQ(entriesOf(dir + "/readonly"), QStringList{});
  EXPECT_EQ(entriesOf(dir + "/empty"), QStringList{});
}

// A settings file that is no plain file (a pipe, a folder, a link to a
// device) is refused naming it, told once however many stores read it, and
// the program goes on with its defaults: no store waits on it. A save over
// it is refused as the writer refuses it, a save and not a read, naming the
// file (the box at the program's end says so), and leaves it as it was.
TEST(SettingsStore, ASettingsFileThatIsNoPlainFileIsRefusedAndTheDefaultsUsed) {
  const struct {
    const char* what;
    std::function<bool(const QString&)> make;
    const char* told;
    const char* notSaved;
  } cases[] = {
      {"a pipe", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
       "“%1”不是普通文件，无法读取。", "“%1”不是普通文件，无法写入。"},
      {"a folder", [](const QString& p) { return QDir().mkpath(p); }, "“%1”是一个文件夹，不是文件。",
       "“%1”是一个文件夹，不能作为文件写入。"},
      {"a link to a device", [](const QString& p) { return QFile::link("/dev/zero", p); },
       "“%1”不是普通文件，无法读取。", "“%1”不是普通文件，无法写入。"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString program = QStringLiteral("NoPlainFile%1").arg(n++);
    const QString path = settingsFileOf(program);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_TRUE(c.make(path));
    const QString told = QString::fromUtf8(c.told).arg(path);
    const QString notSaved = QString::fromUtf8(c.notSaved).arg(path);
    const QFileInfo before(path);
    Prompts prompts;
    {
      ui::SettingsStore store(program);
      EXPECT_EQ(store.getSetting("Xiangs", 1), 1);
      EXPECT_EQ(ui::SettingsStore(program).text("net/server", "default"), "default");
      store.saveSetting("Xiangs", 12);
      EXPECT_FALSE(store.sync());
      EXPECT_EQ(store.failureText().toStdString(), notSaved.toStdString());
      store.saveSetting("Zus", 4);  // goes unwritten, as at the program's end
    }
    EXPECT_EQ(prompts.scripted.texts(),
              (QStringList{"程序设置未能读取，本次按默认设置运行：" + told, "程序设置未能保存：" + notSaved}));
    const QFileInfo after(path);
    EXPECT_EQ(after.isSymLink(), before.isSymLink());
    EXPECT_EQ(after.isDir(), before.isDir());
    EXPECT_EQ(after.isFile(), before.isFile());
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{program + ".ini"});
  }
}

// ------------------------------------------------ against Qt's own settings

namespace {
// Random settings files and changes, seeded, in the forms Qt's INI format
// takes and the ones people and cut-short writes leave.
class Maker {
 public:
  explicit Maker(quint32 seed) : rng_(seed) {}

  QByteArray file() {
    QByteArray text = chance(5) ? "\xEF\xBB\xBF" : "";
    const QByteArray eol = pick<QByteArray>({"\n", "\n", "\r\n", "\r"});
    for (int lines = below(12); lines > 0; --lines) {
      switch (below(10)) {
        case 0:
          text += '[' + name() + ']' + pick<QByteArray>({"", "", " ; comment", "x=1"});
          break;
        case 1:
          text += pick<QByteArray>({"[General]", "[general]", "[%General]", "[%general]", "[]", "[ a ]", "[a"});
          break;
        case 2:
          text += pick<QByteArray>({"; a comment", "; x=1", "#x=1", "garbage", "   ", ""});
          break;
        default:
          text += pick<QByteArray>({"", "", "  ", "\t"}) + fileKey() + pick<QByteArray>({"=", "=", " = ", "= "}) + fileValue();
      }
      if (lines > 1 || chance(80)) text += chance(90) ? eol : pick<QByteArray>({"\n", "\r\n", "\r"});
    }
    return text;
  }

  // A value as a program sets it.
  QVariant setting() {
    switch (below(14)) {
      case 0: return below(2000) - 500;
      case 1: return qlonglong(1) << (40 + below(20));
      case 2: return chance(50);
      case 3: return pick<double>({0.5, -3.25, 1e20, 0.1});
      case 4: {
        QStringList items;
        for (int n = below(4); n > 0; --n) items << text();
        return items;
      }
      case 5: {
        QByteArray bytes;
        for (int n = below(6); n > 0; --n) bytes += char(pick<int>({0, 1, 'a', '\\', ')', 0x7f, 0xe4, 0xff, '0'}));
        return bytes;
      }
      case 6: return QVariantList{below(100)};
      case 7: return QVariantList{below(100), text()};
      case 8: return pick<QVariant>({QRect(1, -2, 3, 4), QSize(5, 6), QPoint(-7, 8), QDate(2024, 5, 1)});
      default: return text();
    }
  }

  // A key as a program names it; with `known`, often one the file has.
  QString key(const QStringList& known) {
    if (!known.isEmpty() && chance(40)) return known[below(int(known.size()))];
    QStringList parts;
    for (int n = 1 + below(3); n > 0; --n)
      parts << pick<QString>({"a", "a-b", "a.b", "a b", "ab", "B", "Sections", "net", "General", "general",
                              "中文", "x%y", "k=1", "[s]", ";c", "k\\b", "Xiangs", "é"});
    QString k = parts.join('/');
    return chance(10) ? '/' + k + "//" : k;
  }

  // A part of a key: one the file has, or above it.
  QString removal(const QStringList& known) {
    if (chance(5)) return QString();
    const QString k = key(known);
    return chance(50) ? k.section('/', 0, 0, QString::SectionSkipEmpty) : k;
  }

  int below(int n) { return int(rng_.bounded(n)); }
  bool chance(int percent) { return below(100) < percent; }

 private:
  template <class T>
  T pick(std::initializer_list<T> items) {
    return items.begin()[below(int(items.size()))];
  }

  QByteArray name() {
    return pick<QByteArray>({"a", "a-b", "a.b", "a b", " a ", "ab", "B", "Sections", "net", "%41b", "a%2Fb", "a\\b",
                             "%U4E2D%U6587", "中文", "%", "%4", "%ZZ", "%U12", "%u4e2d", "General", "%General",
                             "\"q\"", "\"a=b\"", "x;y"});
  }
  QByteArray fileKey() {
    QByteArray k = name();
    while (chance(20)) k += "\\" + name();
    return k;
  }
  QByteArray fileValue() {
    static const QByteArray kPieces[] = {
        "plain", "中文", " ", "\t", ",", ", ", " ,", ";c", "\"", "\"q, r\"", "\\n", "\\t", "\\x41", "\\x4E2D",
        "\\x4e2dz", "\\101", "\\0", "\\\\", "\\\"", "\\?", "\\'", "\\q", "\\", "\\\n", "\\x", "=", "@", "@@x",
        "@ByteArray(ab\\x1)", "@Invalid()", "@Rect(1 2 3 4)", "@Rect(1 2)", "@Size(5 6)", "@Point(-7 8)",
        "@String(s\\0t)", "\xFF", "\xE4\xB8", "\xAD", "%41", "@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)",
        "@Variant(\\0\\0\\0\\x10\\0%\\x8a\\x61)", "@DateTime(\\0\\0\\0\\x10\\0\\0%\\x8a\\x61\\x2)"};
    QByteArray v;
    for (int n = below(5); n > 0; --n) v += kPieces[below(int(std::size(kPieces)))];
    return v;
  }
  QString text() {
    static const QString kPieces[] = {"x", "中文", " ", "  ", ",", ";", "=", "\"", "\\", "\n", "\r\t",
                                      QString(QChar(0)), "@", "@@", "é", "\x01", "\x7f", "😀", "a1", "0",
                                      "@ByteArray(x)", "@Invalid()"};
    QString t;
    for (int n = below(5); n > 0; --n) t += kPieces[below(int(std::size(kPieces)))];
    return t;
  }

  QRandomGenerator rng_;
};

// Every key Qt's settings read from the file at `path`, with its value
// (read from a copy: Qt keeps what it read of a file by its size and time).
QMap<QString, QVariant> readByQt(const QString& path) {
  QMap<QString, QVariant> out;
  if (!QFileInfo::exists(path)) return out;
  const QString copy = testenv::freshDir("qtread") + "/copy.ini";
  if (!QFile::copy(path, copy)) return out;
  const QSettings qt(copy, QSettings::IniFormat);
  for (const QString& k : qt.allKeys()) out.insert(k, qt.value(k));
  return out;
}

QString shownBytes(const QByteArray& bytes) {
  QString out;
  for (const char c : bytes) {
    const uchar u = uchar(c);
    out += u >= 0x20 && u < 0x7f && c != '\\' ? QString(QChar(c)) : QStringLiteral("\\x%1").arg(u, 2, 16, QChar('0'));
  }
  return out;
}
}  // namespace

// The file a store writes is the file Qt's settings write for the same
// changes over the same file, byte for byte, and reads back as the same
// values; what a store reads of a file is what Qt's settings read of it.
// Random files (hand-edited, cut short, with every escape and @-form) and
// changes; MEET_TEST_SEED repeats a run.
TEST(SettingsStore, ReadsAndWritesAsQtSettingsDo) {
  const quint32 seed = qEnvironmentVariableIsSet("MEET_TEST_SEED")
                           ? quint32(qEnvironmentVariableIntValue("MEET_TEST_SEED"))
                           : QRandomGenerator::global()->generate();
  SCOPED_TRACE("MEET_TEST_SEED=" + std::to_string(seed));
  Maker make(seed);
  const QString dir = testenv::freshDir("model");
  for (int round = 0; round < 300 && !HasFailure(); ++round) {
    const QString program = QStringLiteral("Model%1").arg(round);
    const QString ours = settingsFileOf(program);
    const QString theirs = dir + QStringLiteral("/%1.ini").arg(round);
    const bool exists = make.chance(90);
    const QByteArray text = exists ? make.file() : QByteArray();
    if (exists) {
      put(ours, text);
      put(theirs, text);
    }
    std::string trail = "round " + std::to_string(round) + ", file " +
                        (exists ? "\"" + shownBytes(text).toStdString() + "\"" : "none");
    SCOPED_TRACE(trail);

    QSettings qt(theirs, QSettings::IniFormat);
    const QStringList known = qt.allKeys();
    ui::SettingsStore store(program);
    const ui::ini::Values read = ui::ini::read(text);
    EXPECT_EQ(read.keys(), known);
    for (const QString& k : known) {
      // Qt finds a key by its normal form, an empty one not at all ("[]"
      // makes keys "/key", "=v" the key ""); the store looks up as Qt does.
      if (!k.isEmpty() && k == k.split('/', Qt::SkipEmptyParts).join('/')) EXPECT_EQ(read.value(k), qt.value(k)) << k.toStdString();
      EXPECT_EQ(store.value(k), qt.value(k)) << k.toStdString();
    }

    std::string changes;
    for (int n = make.below(7); n > 0; --n) {
      if (make.chance(75)) {
        const QString k = make.key(known);
        const QVariant v = make.setting();
        store.setValue(k, v);
        qt.setValue(k, v);
        changes += " set \"" + k.toStdString() + "\" = " + shownBytes(v.toString().toUtf8()).toStdString() + " (" +
                   v.typeName() + ");";
      } else {
        const QString k = make.removal(known);
        store.remove(k);
        qt.remove(k);
        changes += " remove \"" + k.toStdString() + "\";";
      }
    }
    SCOPED_TRACE("changes:" + changes);
    ASSERT_TRUE(store.sync()) << store.failureText().toStdString();
    qt.sync();
    EXPECT_EQ(readByQt(ours), readByQt(theirs));
    EXPECT_EQ(QFileInfo::exists(ours), QFileInfo::exists(theirs));
    EXPECT_EQ(shownBytes(bytesOf(ours)).toStdString(), shownBytes(bytesOf(theirs)).toStdString());
  }
}
