#pragma once
// Where the fields of one heat table row (比赛进程) stand: the chair, the
// field and the desk read and write the row by position.
namespace common::heatrow {

inline constexpr int kColumns = 44;
inline constexpr int kLanes = 8;
inline constexpr int kHeat = 0;   // 小组序号
inline constexpr int kEvent = 1;  // 项目码
inline constexpr int kGroup = 2;  // 组码
inline constexpr int kRound = 3;  // 属性

// Lane n counts from 1 to 8.
constexpr int name(int n) { return 3 + n; }
constexpr int result(int n) { return 11 + n; }
constexpr int unit(int n) { return 19 + n; }
constexpr int bib(int n) { return 27 + n; }
constexpr int place(int n) { return 35 + n; }

}  // namespace common::heatrow

// The first-round heat list row (预备进程 at the chair and the check-in
// desk): the four heat values, then the names, units and bibs of lanes 1 to 8.
namespace common::heatlistrow {

inline constexpr int kColumns = 28;
inline constexpr int kLanes = 8;

constexpr int name(int n) { return 3 + n; }
constexpr int unit(int n) { return 11 + n; }
constexpr int bib(int n) { return 19 + n; }

}  // namespace common::heatlistrow
