#pragma once
// The multi-event matrix: for every pair of events, how many entries of the
// one belong to athletes who are also entered in the other. Athletes are
// matched by their whole trimmed name.
#include <QVector>

#include "chair/entries/entry_rows.h"

namespace chair::entries {

// namesByEvent[i]: the names of the entries of event i (0-based), as stored
// (a Null name is nullopt). The result m[j][i] for j >= i: on the diagonal
// the number of entries of event i, below it the number of entries of event
// j whose trimmed name is among the trimmed names entered in event i (a Null
// name is never found). Cells above the diagonal are -1.
QVector<QVector<int>> crossCounts(const QVector<QVector<Value>>& namesByEvent);

}  // namespace chair::entries
