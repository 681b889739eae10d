#pragma once
// A meet database of its own for each test of the heat windows, the scripted
// prompter, and every window unloaded afterwards.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

#include "platform/ui/prompter.h"

class HeatsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void insert(const QString& table, const QStringList& columns, const QVariantList& values);
  // A first-round (or later-round) heat row: number, event, group, round,
  // then lanes given as "name/unit/bib" texts separated by "|" ("" = empty
  // lane: no name, empty unit and bib).
  void insertHeat(const QString& table, const QVariant& number, const QString& event, const QString& group,
                  const QString& lanes, const QString& round = QStringLiteral("初赛"));
  // Columns of every row in table order; Null as "<null>".
  QStringList column(const QString& table, const QString& col);
  QStringList lanesOf(const QString& table, int row);  // "name/unit/bib" per lane
  static void settle();

  ui::ScriptedPrompter& prompts() { return prompter_->get(); }
  QString folder;

 private:
  std::unique_ptr<ui::ScopedPrompter> prompter_;
};
