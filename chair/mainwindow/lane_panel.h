#pragma once
// The eight-lane panel of the main window as plain texts: what "预览" loads
// into it from a row of the statistics table, what "清  除" leaves of it, and
// the bib lookups that fill its names and units.
#include <QString>
#include <QVariantList>
#include <array>

namespace db {
class Recordset;
}

namespace chair {

struct LanePanel {
  QString heat;   // TexXz
  QString event;  // TexXiang
  QString group;  // TexZu
  QString round;  // CmbProp
  // Index 0..7 for lanes 1..8.
  std::array<QString, 8> name;    // TexName
  std::array<QString, 8> result;  // TexScode
  std::array<QString, 8> unit;    // TexUnit
  std::array<QString, 8> bib;     // TexNumb
  std::array<QString, 8> place;   // TexSort
};

// Empties every box but the round.
void clearLanePanel(LanePanel& panel);

// The panel loaded from a statistics-table row (44 values by position), each
// value as stored, a Null as empty text. The round too.
LanePanel lanePanelFromRow(const QVariantList& row);

// The refusal of the first lane whose result the place rule cannot read as
// a number (an empty box and "0" are no result and pass); empty when every
// lane passes.
QString unreadableResultRefusal(const LanePanel& panel);

// The question "预览" asks before loading the row with heat number `heat`.
QString previewQuestion(const QString& heat);

// The trimmed 单位 (or 姓名) of the first entry whose ID is `id`; empty text
// when the entries are empty, nothing matches or the field is Null. Leaves
// the entries on the row found, past the last row when none.
QString spIDtoUnit(db::Recordset& entries, const QString& id);
QString spIDtoName(db::Recordset& entries, const QString& id);

}  // namespace chair
