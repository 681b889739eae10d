#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include "tools/web_server/web_server.h"

namespace testenv {
QString root() { return QString::fromLocal8Bit(qgetenv("MEET_TEST_ROOT")); }

QString freshDir(const QString& hint) {
  QString path = root() + "/" + hint + "-" + QUuid::createUuid().toString(QUuid::Id128).left(8);
  QDir().mkpath(path);
  return path;
}

namespace {
StationMain& stationEntry() {
  static StationMain entry = nullptr;
  return entry;
}
}  // namespace

void setStationMain(StationMain entry) { stationEntry() = entry; }
StationMain stationMain() { return stationEntry(); }

QString debianPython() { return tools::python3(); }
}  // namespace testenv
