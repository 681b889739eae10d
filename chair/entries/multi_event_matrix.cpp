/*
 * Counts, for each pair of events, the later event's entries whose trimmed name also occurs in the
 * earlier one, using one hash set of names per event.
 */
#include "chair/entries/multi_event_matrix.h"

#include <QSet>

namespace chair::entries {

QVector<QVector<int>> crossCounts(const QVector<QVector<Value>>& namesByEvent) {
  const int n = namesByEvent.size();
  QVector<QSet<QString>> names(n);
  for (int i = 0; i < n; ++i)
    for (const Value& v : namesByEvent[i])
      if (v) names[i].insert(trimmed(v));
  QVector<QVector<int>> m(n, QVector<int>(n, -1));
  for (int i = 0; i < n; ++i) {
    m[i][i] = namesByEvent[i].size();
    for (int j = i + 1; j < n; ++j) {
      // Rows are counted, not athletes: the set {A, B} against A, A, Null gives 2.
      int found = 0;
      if (!names[i].isEmpty())
        for (const Value& v : namesByEvent[j])
          if (v && names[i].contains(trimmed(v))) ++found;
      m[j][i] = found;
    }
  }
  return m;
}

}  // namespace chair::entries
