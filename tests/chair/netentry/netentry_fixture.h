#pragma once
// A meet database of its own for each test, a small catalogue, no server
// chosen, and the file helpers the network entry tests share.
#include <QByteArray>

#include "chair_fixture.h"

class NetEntryTest : public ChairTest {
 protected:
  NetEntryTest() : ChairTest("netentry", Databases::Chair) {}
  void SetUp() override;
  void TearDown() override;

  // The catalogue lists as the events, groups and units windows leave them.
  static void setCatalogue(const QStringList& events, const QStringList& groups, const QStringList& units);
  // The catalogue of most tests: 100米, 跳远, 4x100米 / 男甲, 女甲 / 一中, 二中, 三中.
  static void smallCatalogue();

  // A workbook with one sheet (or more) of text cells; row i of `cells` is sheet row i + 1.
  static void writeXlsx(const QString& path, const QList<QStringList>& cells,
                        const QStringList& moreSheets = {});
};

// A file's bytes; empty when it cannot be read.
QByteArray fileBytes(const QString& path);
// Writes `bytes` as the file, making its folder.
void putFile(const QString& path, const QByteArray& bytes);
// `text` encoded as the network entry files are (GBK).
QByteArray gbkOf(const QString& text);
