#pragma once
// The generated meet of the entry tools and the results steps: bench::entries()
// entries (20,000 unless told) of half as many athletes (200 units, 40 events
// of which the last two are combined events of five sub-events, 10 groups),
// two events per athlete.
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

// 38 plain events "项目01".."项目38", then 男子五项 and 女子五项.
QString eventCode(int i);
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

}  // namespace bench::meet
