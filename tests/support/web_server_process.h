#pragma once
// The rehearsal web server (tools/web_server) run as its own process for a
// test, as the README tells a person to run it, on free ports; the settings
// it prints are the ones a person copies into the programs' settings files.
#include <QMap>
#include <QString>
#include <QStringList>

#include "tool_process.h"

namespace testservers {

class WebServerProcess : public ToolProcess {
 public:
  // Starts the server on `dir` with any further options ("--marker", ...);
  // waits until it is ready.
  bool start(const QString& dir, const QStringList& options = {});
  // The lines it printed under "[netentry]", as key and value
  // ("defaultServer" -> "www.meet.localhost").
  QMap<QString, QString> settings();
};

}  // namespace testservers
