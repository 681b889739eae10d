#pragma once
// A meet database of its own for each test (units 一中 01 and 二中 02, a small
// catalogue), the scripted prompter, and every window unloaded afterwards.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

#include "platform/ui/prompter.h"

namespace chair {
class FrmApply;
}

class EntriesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Appends an entry row (ID, 姓名, 性别, 单位, 组码, 项目码) to the database.
  void entry(const QVariant& id, const QVariant& name, const QVariant& sex, const QVariant& unit,
             const QVariant& group, const QVariant& event);
  void insert(const QString& table, const QStringList& columns, const QVariantList& values);
  // One column of the stored table in row order, Null as "<null>".
  QStringList stored(const QString& col, const QString& table = QStringLiteral("运动员"));
  // One column of the entries window's working copy in its current order.
  QStringList working(const QString& col);
  // Loads the entries window (and the units window it reads) hidden.
  chair::FrmApply& apply();
  static void settle();
  // The newest workbook written into the program folder's exports.
  QString newestExport() const;

  ui::ScriptedPrompter& prompts() { return prompter_->get(); }
  QStringList texts() { return prompts().texts(); }

  QString folder;

 private:
  std::unique_ptr<ui::ScopedPrompter> prompter_;
};
