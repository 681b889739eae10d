#pragma once
// Lookups in the entries' working copy and the unit table that other parts of
// the chair use: a bib's unit, a name's bib, a unit's code. Each searches from
// the first row in the recordset's current order and leaves the recordset on
// the row found (past the last row when none). Values are compared, never put
// into query text, so a name with an apostrophe is found like any other.
#include <QString>

#include <optional>

#include "platform/db/recordset.h"
#include "platform/text/text_hash.h"

namespace chair::entries {

// The trimmed 单位 of the first row whose ID equals `id`; "" when the table is
// empty, nothing matches or the unit is Null.
QString idToUnit(db::Recordset& entries, const QString& id);
// The trimmed 姓名 of the first row whose ID equals `id`; "" when the table is
// empty, nothing matches or the name is Null.
QString idToName(db::Recordset& entries, const QString& id);
// The trimmed ID of the first row whose 姓名 equals `name`; "0" when the table
// is empty, nothing matches or the ID is Null.
QString nameToId(db::Recordset& entries, const QString& name);
// The 代号 (as stored) of the first unit whose 单位名称 equals `unit`; "0" when
// the unit table is empty, nothing matches or the unit has no code.
QString unitCodeOf(db::Recordset& units, const QString& unit);

// The unit table's codes read once, for numbering many rows: same answers as
// unitCodeOf() (names compared ignoring ASCII case, the first row winning),
// without moving the unit table.
class UnitCodeTable {
 public:
  explicit UnitCodeTable(const db::Recordset& units);
  // The trimmed code, or nullopt when the unit is unknown or its code is
  // missing, blank or "0".
  std::optional<QString> code(const QString& unit) const;

 private:
  text::TextMap<QString> codes_;  // folded name -> code as stored ("0" for Null)
};

}  // namespace chair::entries
