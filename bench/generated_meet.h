#pragma once
// The generated meet of the entry tools and the results steps: bench::entries()
// entries (20,000 unless told) of half as many athletes (200 units, 40 events
// of which the first five are the sub-events of the last two, combined events
// of five sub-events, 10 groups), two events per athlete.
#include <QString>

#include "chair/vozer_module.h"
#include "data/delivered_db.h"

namespace bench {

// The delivered database `which` made in `folder`; its path.
QString deliveredFile(const QString& folder, data::DeliveredDb which);

}  // namespace bench

namespace bench::meet {

constexpr int kUnits = 200;
constexpr int kEvents = 40;
constexpr int kGroups = 10;

// The five sub-events 100米, 跳远, 铅球, 跳高 and 800米, plain events
// "项目06".."项目38", then 男子五项 and 女子五项.
QString eventCode(int i);
// The heat capacity of event `i` in 项目: lanes of 8, pooled heats of 16,
// or 0 for a field event (跳远, 铅球, 跳高, every fifth event and the
// combined events themselves).
int capacityOf(int i);
// 男子1组, 女子1组, 男子2组, ...
QString groupCode(int i);
// The five sub-events of each combined event.
inline constexpr const char* kSubEvents[] = {"100米", "跳远", "铅球", "跳高", "800米"};

// Row `i` of the generated 运动员 table.
QString athleteName(int athlete);
int athleteOf(int row);
int groupOf(int row);
int eventOf(int row);

// The catalogue of the meet (events, groups, units, combined events).
const chair::VozerModule& catalogue();

// Writes the units and the entries into the 运动员 and 单位 tables of the
// delivered database at `path`.
void fillMeet(const QString& path);

// The delivered chair database made in `folder` and filled with the meet;
// its path.
QString makeMeet(const QString& folder);

// The meet as it stands after its last final, for the benches of the chair's
// buttons: the units, entries and catalogue tables (项目 with the capacities,
// 分组), the combined events' entries split into their sub-entries, the
// first-round heats composed, drawn and kept apart by unit in 预备进程, a
// final per event and group in 比赛进程 (the sub-events' finals carrying
// points), a record per event and group in 历史记录, and on every entry a
// result, a place from 1 to 8 in turn, a record mark on every 97th, a medal
// on three in eight and points.
// `path` is a delivered chair database, still empty.
void fillWholeMeet(const QString& path);
// A copy of that meet, kept between runs (bench::copyCachedDatabase), at `path`.
void copyWholeMeet(const QString& path);

}  // namespace bench::meet
