#pragma once
// A meet database of its own for each test of the heat windows, with heat rows
// written and read lane by lane.
#include "chair_fixture.h"

class HeatsTest : public ChairTest {
 protected:
  HeatsTest() : ChairTest("heats", Databases::Chair) {}

  // A first-round (or later-round) heat row: number, event, group, round,
  // then lanes given as "name/unit/bib" texts separated by "|" ("" = empty
  // lane: no name, empty unit and bib).
  void insertHeat(const QString& table, const QVariant& number, const QString& event, const QString& group,
                  const QString& lanes, const QString& round = QStringLiteral("初赛"));
  QStringList lanesOf(const QString& table, int row);  // "name/unit/bib" per lane
};
