#pragma once
// Each program keeps its databases, skin and files in its own folder.
#include <QString>

namespace ui {

// The folder of `program` ("Vozer", "Reravi", "Check", "Teamentry"):
// $<PROGRAM>_FOLDER (upper case, e.g. VOZER_FOLDER) when set and not empty,
// else $XDG_DATA_HOME/<program> (~/.local/share/Vozer). The folder is created
// when missing. Absolute, without a trailing slash.
QString programFolder(const QString& program);

// `name` inside programFolder(program).
QString programFile(const QString& program, const QString& name);

// Why a program cannot keep its files in `folder`, in Chinese naming it, by
// the system's reason (files::failure()): the folder could not be made, or
// the program may not write in it. Empty when it can.
QString folderFailure(const QString& folder);

}  // namespace ui
