#pragma once
// A fresh dbCheck.db in a temporary program folder, with heats put in by
// column position, for the desk's logic and window tests.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace checktest {

// One heat: column position -> value; positions not given stay Null.
using Heat = QList<QPair<int, QVariant>>;

// A heat of number `heat`, event "100米", group "男子甲组", round "初赛",
// with the lanes' name, unit and bib.
Heat heat(const QString& number, const QStringList& names = {}, const QStringList& units = {},
          const QStringList& bibs = {});
// The same values as a record of the check-in list file (Null as empty).
QStringList record(const Heat& h);

class DeskTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Adds heats to the table in this order.
  void store(const QList<Heat>& heats);
  // The 小组序号 of the stored rows in the order read back with `order`.
  QStringList heatNumbers(const QString& order = QStringLiteral("rowid")) const;
  int rowCount() const;

  QString folder;
  QString conn;

 private:
  QByteArray savedFolder_;
};

}  // namespace checktest
