#pragma once
#include <QString>

namespace testenv {
// Root of the temporary folder the test run owns (settings, program folders).
QString root();
// A fresh empty folder under root(), for one test's files.
QString freshDir(const QString& hint);
// Debian's python3, which carries the packages the tests use (pyftpdlib,
// xlwt); another python3 on PATH may lack them.
QString debianPython();
}
