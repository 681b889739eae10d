#pragma once
// A meet database of its own for each test, the scripted prompter, and every
// window unloaded afterwards.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

#include "platform/ui/prompter.h"

class MeetTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Appends one row with the given columns.
  void insert(const QString& table, const QStringList& columns, const QVariantList& values);
  // The columns of every row, in table order.
  QList<QVariantList> rows(const QString& table, const QStringList& columns);
  // Only the given column, as texts (Null as "<null>").
  QStringList column(const QString& table, const QString& col);
  // Runs deferred deletions, so unloaded windows are gone.
  static void settle();

  ui::ScriptedPrompter& prompts() { return prompter_->get(); }

  QString folder;

 private:
  std::unique_ptr<ui::ScopedPrompter> prompter_;
};
