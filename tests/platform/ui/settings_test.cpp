#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "disk_room.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/settings_store.h"
#include "test_env.h"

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

// Two stores of one file see each other's changes at once, as two QSettings
// of one file in a process do; a store that goes writes what it changed, and
// the file edited by hand meanwhile is read again.
TEST(SettingsStore, StoresOfOneFileShareItsValues) {
  const QString program = QStringLiteral("SharedValues");
  {
    ui::SettingsStore first(program);
    ui::SettingsStore second(program);
    first.setValue("Ports/COM5", "/dev/ttyACM0");
    EXPECT_EQ(second.text("Ports/COM5"), "/dev/ttyACM0");
    second.remove("Ports");
    EXPECT_FALSE(first.contains("Ports/COM5"));
    second.saveSetting("CurXZ", "002");
    EXPECT_EQ(first.getSetting("CurXZ", ""), "002");
    EXPECT_FALSE(QFile::exists(settingsFileOf(program)));  // nothing written before a store goes
  }
  EXPECT_EQ(bytesOf(settingsFileOf(program)), "[Sections]\nCurXZ=002\n");

  ui::SettingsStore open(program);
  put(settingsFileOf(program), "[Sections]\nCurXZ=007\n[Ports]\nCOM1=/dev/pts/4\n");
  EXPECT_EQ(ui::SettingsStore(program).getSetting("CurXZ", ""), "007");
  EXPECT_EQ(open.text("Ports/COM1"), "/dev/pts/4");
}

namespace {
// A settings file of some 9 KB over one of a few hundred bytes.
void growOver(ui::SettingsStore& store) { store.setValue("Notes/long", QString(9000, QLatin1Char('x'))); }
}  // namespace

// A disk that takes 0, 2 KB or 6 KB more than the settings file that stood
// there: sync() is false and tells why naming the file, a store that goes
// with its changes writes nothing either, and the file stays byte for byte
// with nothing beside it. With room the changes are written whole.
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

    ui::SettingsStore store(program);
    growOver(store);
    {
      testenv::FileSizeLimit limit(old.size() + room);
      EXPECT_FALSE(store.sync());
      EXPECT_EQ(store.failureText().toStdString(),
                QString("文件“%1”超过了系统允许的大小，无法写入。").arg(path).toStdString());
      ui::SettingsStore(program).saveSetting("Zus", 4);
    }
    EXPECT_EQ(bytesOf(path), old);
    EXPECT_EQ(entriesOf(QFileInfo(path).path()), QStringList{program + ".ini"});
    // What could not be written is still there to write.
    EXPECT_EQ(store.getSetting("Zus", 0), 4);

    ASSERT_TRUE(store.sync()) << store.failureText().toStdString();
    QSettings written(path, QSettings::IniFormat);
    EXPECT_EQ(written.value("Notes/long").toString(), QString(9000, QLatin1Char('x')));
    EXPECT_EQ(written.value("Sections/Zus").toString(), "4");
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
