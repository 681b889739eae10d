#pragma once
#include <QString>

namespace testenv {
// Root of the temporary folder the test run owns (settings, program folders).
QString root();
// A fresh empty folder under root(), for one test's files.
QString freshDir(const QString& hint);
}
