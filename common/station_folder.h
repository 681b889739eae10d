#pragma once
// The start of a station program (the field, the check-in desk): its own
// folder and the one database it brings along.
#include <QString>

#include "data/delivered_db.h"

namespace common {

struct StationFolder {
  QString appPath;     // the program folder with a trailing "/"
  QString connString;  // the program's database file in it
};

// Resolves the folder of `program` ($<PROGRAM>_FOLDER, else
// $XDG_DATA_HOME/<program>), creates its database when missing and checks
// the one there is the delivered one. False, with the user's message in
// *error, when the folder cannot be written, the database cannot be made or
// is of another version.
bool prepareStationFolder(const QString& program, data::DeliveredDb which, StationFolder* out, QString* error);

}  // namespace common
