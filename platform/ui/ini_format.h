#pragma once
// The text of a settings file, read and made in memory as Qt's settings
// (QSettings, Qt 6.4, IniFormat, on Linux) read and write it, so that a
// settings file stays the file Qt's settings and every earlier version of
// the programs read.
//
// Values are kept under their whole keys: "section/key", a key of the file's
// [General] section without a section. In the text Qt makes, sections follow
// one another by name ([General] first) and keys by name within a section:
// on this system Qt keeps no order of the file's own, nor any case-blind
// matching of keys.
#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QVariant>

namespace ui::ini {

using Values = QMap<QString, QVariant>;

// The values of a file's text as Qt's settings read them: a text; a list of
// texts where the file holds items separated by unquoted commas; the value a
// @-marked text stands for (@ByteArray(...), @Variant(...), @Invalid(), ...).
// A line Qt cannot read (no "=", a section without its "]") gives nothing;
// of a key given twice, the value Qt keeps.
Values read(QByteArrayView text);

// The text Qt's settings write for `values`.
QByteArray write(const Values& values);

}  // namespace ui::ini
