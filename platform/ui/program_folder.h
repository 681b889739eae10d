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

}  // namespace ui
