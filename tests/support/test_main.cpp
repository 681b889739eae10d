// Every test executable runs offscreen, with its settings store and program
// folders in a temporary folder, so no test touches the user's own files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstring>

#include "test_env.h"

#ifdef MEET_TEST_HAS_UI
#include "platform/ui/prompter.h"
#endif

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc == 3 && std::strcmp(argv[1], "--station") == 0 && testenv::stationMain(QString::fromLocal8Bit(argv[2]))) {
    // A station started by a test: its folders and settings come from the parent.
    QApplication app(argc, argv);
    return testenv::stationMain(QString::fromLocal8Bit(argv[2]))(QString::fromLocal8Bit(argv[2]));
  }
  QTemporaryDir tmp;
  tmp.setAutoRemove(qEnvironmentVariableIsEmpty("MEET_KEEP_TEST_FILES"));
  const QByteArray root = tmp.path().toLocal8Bit();
  qputenv("MEET_TEST_ROOT", root);
  qputenv("XDG_CONFIG_HOME", root + "/config");
  qputenv("XDG_DATA_HOME", root + "/data");
  for (const char* prog : {"VOZER", "RERAVI", "CHECK", "TEAMENTRY"}) {
    const QByteArray dir = root + "/" + QByteArray(prog).toLower();
    QDir().mkpath(QString::fromLocal8Bit(dir));
    qputenv((QByteArray(prog) + "_FOLDER").constData(), dir);
  }
  qputenv("MEET_EXPORT_NO_OPEN", "1");
  QApplication app(argc, argv);
#ifdef MEET_TEST_HAS_UI
  // Unscripted prompts answer the scripted defaults instead of opening a dialog.
  ui::ScriptedPrompter quietPrompter;
  ui::setPrompter(&quietPrompter);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
