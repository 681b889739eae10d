#pragma once
// A fresh field program folder with its heat table, and no device on any
// port, for the field's window tests.
#include <gtest/gtest.h>

#include <QString>

#include "reravi/reravi_module.h"
#include "test_env.h"

inline void prepareFreshFieldFolder(const QString& hint, QString* folder) {
  *folder = testenv::freshDir(hint);
  qputenv("RERAVI_FOLDER", folder->toLocal8Bit());
  for (int n = 1; n <= 9; ++n)
    qputenv(QStringLiteral("MEET_COM%1").arg(n).toLatin1().constData(), "/nonexistent/tty");
  QString error;
  ASSERT_TRUE(reravi::prepareFolder(&error)) << error.toStdString();
  reravi::rv().heatNoList.clear();
}
