#pragma once
// Rows of the heat tables and of the entries as the heat-making steps see
// them: plain values, so that composing, drawing and separating can be run
// and checked without a window or a database.
#include <QHash>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>

namespace chair::heats {

// A stored text value; nullopt stands for Null, which differs from "".
using Text = std::optional<QString>;

Text textOf(const QVariant& v);
QVariant variantOf(const Text& t);
// Leading and trailing blanks removed; Null reads as "".
QString trimmed(const Text& t);
// Null, empty or only blanks.
bool isBlank(const Text& t);

inline constexpr int kHeatFields = 28;  // columns of a first-round heat row
inline const QString kFirstRound = QStringLiteral("初赛");

// One heat: 小组序号, 项目码, 组码, 属性, then 姓名1-8, 单位1-8, 编码1-8.
struct HeatRow {
  std::array<Text, kHeatFields> f;

  Text& heatNumber() { return f[0]; }
  Text& event() { return f[1]; }
  Text& group() { return f[2]; }
  Text& round() { return f[3]; }
  Text& name(int lane) { return f[3 + lane]; }  // lanes 1..8
  Text& unit(int lane) { return f[11 + lane]; }
  Text& bib(int lane) { return f[19 + lane]; }
  const Text& heatNumber() const { return f[0]; }
  const Text& event() const { return f[1]; }
  const Text& group() const { return f[2]; }
  const Text& name(int lane) const { return f[3 + lane]; }
  const Text& unit(int lane) const { return f[11 + lane]; }
  const Text& bib(int lane) const { return f[19 + lane]; }

  bool operator==(const HeatRow&) const = default;
};

inline constexpr int kNextRoundHeatFields = 44;  // columns of a later-round heat row

// One later-round heat of 后续进程: 小组序号, 项目码, 组码, 属性, then
// 姓名1-8, 单位1-8, 编码1-8, 成绩1-8 (the result of the round before) and
// 名次1-8 (the place in its heat of that round).
struct NextRoundHeatRow {
  std::array<Text, kNextRoundHeatFields> f;

  Text& heatNumber() { return f[0]; }
  Text& event() { return f[1]; }
  Text& group() { return f[2]; }
  Text& round() { return f[3]; }
  Text& name(int lane) { return f[3 + lane]; }  // lanes 1..8
  Text& unit(int lane) { return f[11 + lane]; }
  Text& bib(int lane) { return f[19 + lane]; }
  Text& result(int lane) { return f[27 + lane]; }
  Text& place(int lane) { return f[35 + lane]; }
  const Text& heatNumber() const { return f[0]; }
  const Text& event() const { return f[1]; }
  const Text& group() const { return f[2]; }
  const Text& round() const { return f[3]; }
  const Text& name(int lane) const { return f[3 + lane]; }
  const Text& unit(int lane) const { return f[11 + lane]; }
  const Text& bib(int lane) const { return f[19 + lane]; }
  const Text& result(int lane) const { return f[27 + lane]; }
  const Text& place(int lane) const { return f[35 + lane]; }

  bool operator==(const NextRoundHeatRow&) const = default;
};

// A row that takes part in lane draws and separation: it has a heat number
// and that number does not mark a pooled heat.
bool isLaneHeat(const HeatRow& row);

// One entry of 运动员 as the composition reads it.
struct EntryRow {
  Text event;  // 项目码
  Text group;  // 组码
  Text name;   // 姓名
  Text unit;   // 单位
  Text id;     // ID (the bib)
};

// Event and group of a row, each trimmed (Null as ""). Compared as a pair:
// event "A" with group "BC" is not event "AB" with group "C".
struct EventGroupKey {
  QString event;
  QString group;
  bool operator==(const EventGroupKey&) const = default;
};
inline size_t qHash(const EventGroupKey& k, size_t seed = 0) {
  return ::qHash(k.event, seed) ^ (::qHash(k.group, seed) * 31u);
}
EventGroupKey keyOf(const Text& event, const Text& group);
inline EventGroupKey keyOf(const HeatRow& row) { return keyOf(row.event(), row.group()); }

// Uniform numbers from 0 (included) to 1 (excluded).
using RandomSource = std::function<double()>;

// A generator seeded once from the clock and the system's random source, for
// one draw. Seeding again before every pick would repeat the same picks
// whenever the clock has not moved on.
RandomSource seededRandomSource();

}  // namespace chair::heats
