#pragma once
// The next round's heats from the marked qualifiers: heats of k qualifiers
// each, numbered on from a start number, the lanes of each heat given by one
// lane order (a random permutation drawn once per run, centre-out, or
// sequential).
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

#include "chair/heats/heat_rows.h"
#include "chair/qualification/round_summary.h"

namespace chair::qualification {

enum class LaneOrder {
  None,        // no order chosen
  Random,      // "随机抽签"
  CentreOut,   // "蛇形分组法"
  Sequential,  // "按顺序"
};

// What the builder window holds when "确 定" is pressed.
struct NextRoundSettings {
  QString size;         // the heat size box, as typed
  QString startNumber;  // the start number box
  QString round;        // the round box
  LaneOrder order = LaneOrder::None;
};

// The refusal of the settings, checked in this order: round, start number,
// size box (empty, then no plain number), lane order; empty when they pass.
QString settingsRefusal(const NextRoundSettings& s);

// The heat size: the number the trimmed size text begins with, rounded half
// to even; 0 when it begins with none or does not fit 16 bits.
int readHeatSize(const QString& text);

// The refusal of a heat size under a lane order (each order takes 3 to 8);
// empty when it passes.
QString heatSizeRefusal(LaneOrder order, int size);

// Lanes for positions 1..k (element 0 is position 1), for k in 3..8.
QVector<int> centreOutLanes(int k);
QVector<int> sequentialLanes(int k);
// A permutation of the lanes 1..k, drawn from the lanes still free: position
// k first, then k-1, down to 1, each taking the r-th free lane where r is the
// integer part of u * i + 1.
QVector<int> randomLanes(int k, const heats::RandomSource& random);
// The lanes of the order for size k (random: drawn now).
QVector<int> laneOrderFor(LaneOrder order, int k, const heats::RandomSource& random);

// The heat number after `current`: the number it begins with (0 when none)
// plus one, as a signed number (" 22" after "21").
QString nextHeatNumber(const QString& current);

// One later-round heat row per k qualifiers (the last heat holds what is
// left), the qualifiers taken in the rows' order. The first heat is numbered
// `startNumber` trimmed, each later one by nextHeatNumber. Event, group and
// round are written trimmed, lane values trimmed; Null stays Null, lanes
// no qualifier takes stay Null.
struct NextRoundHeading {
  QString event;
  QString group;
  QString round;
  QString startNumber;
};
QVector<heats::NextRoundHeatRow> buildNextRound(const QVector<SummaryRow>& rows, const QVector<int>& lanes,
                                                const NextRoundHeading& heading);

// The heat numbers of every table that holds heats, 预备进程, 后续进程 and
// 比赛进程 (where a field final typed at the chair is the only trace of its
// heat), as stored (Null left out), read with one query; nullopt when a
// table cannot be read, *error telling why.
std::optional<QStringList> heatNumbersInUse(const QString& connString, QString* error);

// The refusal of a later round's heats, as the window's label asks: a
// heat that would carry a heat number already in use (the same heat by
// heats::sameHeatNumber) is refused naming that number; otherwise a first
// heat whose serial is not larger than the largest serial in use is
// refused naming its start number. Both name the largest serial in use, in
// digits the official can type a larger one after. Empty when nothing is
// in use, there is no heat, or the start number is above every one in use.
QString takenHeatNumberRefusal(const QVector<heats::NextRoundHeatRow>& heats, const QStringList& inUse);

}  // namespace chair::qualification
