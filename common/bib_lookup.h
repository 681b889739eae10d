#pragma once
// Looking a bib up in a heat table: the first lane, walking the rows from the
// first and in each row lanes 1 to 8, whose bib contains the given one
// (exact characters) and whose wanted value is not empty. The walk reads the
// rows by position, so the table's current row never moves.
#include <QString>

namespace db {
class Recordset;
}

namespace common {

// Whether a matching lane whose wanted value is an empty text ends the walk
// with that empty text (the check-in desk) or is passed over like a Null one
// (the field).
enum class EmptyValue { PassedOver, Counts };

// The value at column `valueColumn(lane)` of the first matching lane, whose
// bib stands at `bibColumn(lane)`; empty when the trimmed bib is empty,
// nothing matches, or the table is not open or too narrow.
QString bibLookup(const db::Recordset& heats, const QString& bib, int (*bibColumn)(int lane),
                  int (*valueColumn)(int lane), EmptyValue empty);
// Over a heat result table (比赛进程), empty values passed over.
QString bibLookup(const db::Recordset& heats, const QString& bib, int (*valueColumn)(int lane));

// The unit of a bib (单位k of the lane whose 编码k matches).
QString BibToUnit(const db::Recordset& heats, const QString& bib);
// The name of a bib (姓名k likewise).
QString BibToName(const db::Recordset& heats, const QString& bib);

}  // namespace common
