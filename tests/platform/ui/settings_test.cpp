#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
