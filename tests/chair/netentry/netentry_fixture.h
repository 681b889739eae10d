#pragma once
// A meet database of its own for each test, a small catalogue, the scripted
// prompter, and every window unloaded afterwards.
#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

#include "platform/ui/prompter.h"

class NetEntryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The catalogue lists as the events, groups and units windows leave them.
  static void setCatalogue(const QStringList& events, const QStringList& groups, const QStringList& units);
  // The catalogue of most tests: 100米, 跳远, 4x100米 / 男甲, 女甲 / 一中, 二中, 三中.
  static void smallCatalogue();

  void insert(const QString& table, const QStringList& columns, const QVariantList& values);
  // The columns of every row, in table order; Null as "<null>".
  QList<QStringList> rows(const QString& table, const QStringList& columns);
  // Runs deferred deletions, so unloaded windows are gone.
  static void settle();

  // A workbook with one sheet (or more) of text cells; row i of `cells` is sheet row i + 1.
  static void writeXlsx(const QString& path, const QList<QStringList>& cells,
                        const QStringList& moreSheets = {});

  ui::ScriptedPrompter& prompts() { return prompter_->get(); }

  QString folder;

 private:
  std::unique_ptr<ui::ScopedPrompter> prompter_;
};
