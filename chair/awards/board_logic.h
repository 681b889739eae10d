#pragma once
// The results board's plain logic: where every control of the board stands
// for a window size, the heat list's entries, and what the board shows of one
// row of the statistics table 比赛进程. The windows only copy these out.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <array>
#include <optional>

namespace chair::awards {

// A control's place in twips; positions may be fractional, as the layout's
// arithmetic gives them.
struct RectTw {
  double left = 0, top = 0, width = 0, height = 0;
  bool operator==(const RectTw&) const = default;
};

// Font size 0 keeps the window's design font.
struct BoardLayout {
  bool laidOut = false;  // false: the window was too small and nothing moved
  RectTw title;          // Label1 (its 42-point font never changes)
  double lineX1 = 0, lineX2 = 0, line1Y = 0, line2Y = 0;
  std::array<RectTw, 4> rem;      // LblRem(0..3)
  double remFont = 0;
  std::array<RectTw, 7> heading;  // Label2(0..6)
  double headingFont = 0;
  std::array<RectTw, 8> mc, dc, hm, xm, dw, cj;  // lane rows
  double laneFont = 0;
  bool operator==(const BoardLayout&) const = default;
};

// The board's controls at their design sizes, not yet placed.
BoardLayout designBoardLayout();

// The layout for a window W x H twips (outer size) on a screen screenHeight
// twips high. What a layout that is not big leaves alone (the big fonts, the
// heat lines' height, the widths of names and units) is taken from `last`;
// a window under 5000 x 4000 returns `last` unchanged with laidOut false.
BoardLayout boardLayout(int W, int H, int screenHeight, const BoardLayout& last = designBoardLayout());

// Where the heat picker bar opens, its frame's top left: centred in the
// screen's available `area`, unless it would cover the board's rows there
// (`board` is the board's frame, where it stands or will open); then just
// under the board, or just above it when there is no room below.
QPoint barPlace(const QRect& area, const QSize& bar, const QRect& board);

// "第" heat "小组-----" event " " group " " round; Null parts add nothing.
QString heatListEntry(const QVariant& heat, const QVariant& event, const QVariant& group,
                      const QVariant& round);
// The heat number of an entry: from its second character up to the first "小组".
QString heatNumberOfEntry(const QString& entry);

// Everything the board writes for one showing.
struct BoardTexts {
  std::array<QString, 4> rem;
  QString firstHeading;  // "名次", or "评分" over a combined-event sub-event's points
  std::array<QString, 8> mc, dc, hm, xm, dw, cj;
};
inline const QString kPlaceHeading = QStringLiteral("名次");
inline const QString kPointsHeading = QStringLiteral("评分");

// The board's texts for heat `heatNumber` from its row of 比赛进程 (all 44
// columns by position); no row (the heat left the table) gives the heat line
// and the lane numbers only.
BoardTexts boardTexts(const QString& heatNumber, const std::optional<QVariantList>& row);

// The rotation interval in seconds read from the answer to "轮显时间" (Cancel
// and an answer without a leading number read 0); nullopt when outside 0..32.
std::optional<int> rotationSeconds(const std::optional<QString>& answer);
inline const QString kIntervalRefused = QStringLiteral("轮显时间间隔须在0到32秒之间！");

// The index a rotation tick selects: the next entry, the first after the last
// or with none selected; -1 when the list is empty.
int nextRotationIndex(int current, int count);

}  // namespace chair::awards
