#pragma once
// Completing a heat's lanes from the entries: by each lane's name its bib and
// unit, or by each lane's bib its name and unit, within the heat's group.
#include <QString>
#include <QVariant>
#include <array>

namespace db {
class Recordset;
}

namespace chair {

enum class ConvertBy { Name, Bib };

// The lanes' names, units and bibs, lanes 1..8 at 0..7.
struct LaneIdentity {
  std::array<QVariant, 8> name, unit, bib;
};

// Fills each lane from the first entry of `group` (trimmed) whose 姓名 (or
// ID) equals the lane's trimmed key; a lane whose key finds none loses its
// two other fields (empty text). The key itself never changes. `entries` is
// a snapshot of 运动员, left filtered.
void convertLanes(db::Recordset& entries, const QString& group, ConvertBy by, LaneIdentity& lanes);

// The questions of the four menus.
QString tableConversionQuestion(ConvertBy by);
QString panelConversionQuestion(ConvertBy by);

}  // namespace chair
