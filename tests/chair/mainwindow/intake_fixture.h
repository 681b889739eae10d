#pragma once
// The main window loaded over a small meet: a few entries and rows of the
// statistics table written straight into the database, and the grid's
// selection made through its model, in order.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include "chair/forms.h"
#include "chair/mainwindow/FrmChair.h"
#include "meet_fixture.h"

// The line every refusal of a result that is not a number ends with.
inline const QString kResultHint =
    QStringLiteral("\n成绩只填数字：时间以秒计，如1:02.35填62.35；距离和高度以米计，如5.85；无成绩留空或填0。");

class IntakeTest : public MeetTest {
 protected:
  // Events 100米, 跳远 and groups 甲组, 乙组.
  void addCatalogue();
  void addEntry(const QString& id, const QString& name, const QString& unit, const QString& group,
                const QString& event);
  // One statistics-table row: heat number, event, group, round, then lanes
  // given as "name|result|unit|bib|place" (missing lanes stay Null).
  void addHeat(const QString& heat, const QString& event, const QString& group, const QString& round,
               const QStringList& lanes = {});
  // A row of 44 values (Null where the list is short).
  void addHeatRow(const QVariantList& values);
  chair::FrmChair& loadChair();
  // Selects the rows at these grid positions, in this order; the last one
  // becomes the current row.
  void select(chair::FrmChair& w, const QList<int>& positions);
  // The statistics table as texts, Null as "<null>", in stored order.
  QList<QStringList> heatRows();
};
