#pragma once
// The run-wide state of Teamentry.
#include <QString>

namespace teamentry {

struct TeamentryModule {
  // The program folder, with a trailing "/": the unit entry files are
  // written there and the open dialog starts there.
  QString appPath;
};

TeamentryModule& te();

// "Teamentry": the program's title, folder and settings store name.
inline const QString kProgram = QStringLiteral("Teamentry");

// Sets appPath from the program folder ($TEAMENTRY_FOLDER, else
// $XDG_DATA_HOME/Teamentry), making the folder when it is missing. False,
// with *error telling why, when it cannot be made or written.
bool setAppPath(QString* error);

}  // namespace teamentry
