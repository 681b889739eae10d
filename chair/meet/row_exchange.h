#pragma once
// Rows of 分组 and 单位 are never moved to reorder them: a move exchanges the
// values of two neighbouring rows. Both rows are written in one transaction,
// so a failed write never leaves one unit's values in two rows or none.
#include <QList>
#include <QString>

namespace db {
class Recordset;
}

namespace chair {

// Exchanges `columns` of the current row of `rs` and of its neighbour
// (direction +1: the next row, -1: the previous one) and leaves the
// neighbour, which then holds the moved values, current. False with nothing
// changed when there is no current row or no such neighbour (error stays
// empty) or when the rows cannot be written (error tells why).
bool exchangeWithNeighbour(db::Recordset& rs, int direction, const QList<int>& columns,
                           QString* error);

}  // namespace chair
