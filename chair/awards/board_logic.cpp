/*
 * Works out where the board's controls stand and what they say, without touching a widget.
 * boardLayout starts from an earlier BoardLayout, the first coming from designBoardLayout, and
 * splits the window into 14 rows and 9 columns. heatListEntry and heatNumberOfEntry belong
 * together, as the second reads back the number the first wrote. No state is kept between calls;
 * what must persist travels in the arguments.
 */
#include "chair/awards/board_logic.h"

#include <algorithm>
#include <cmath>

#include "chair/mainwindow/heat_row.h"
#include "platform/text/basic.h"

namespace chair::awards {

namespace {

constexpr double kTitleWidth = 5655;
constexpr double kTitleHeight = 1000;
constexpr double kBigFont = 16;

// A stored value as the board shows it; Null shows nothing.
QString text(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return {};
  // Floating-point values are formatted by basic::CStr instead of by QVariant's own conversion.
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return basic::CStr(v.toDouble());
  return v.toString();
}

}  // namespace

QPoint barPlace(const QRect& area, const QSize& bar, const QRect& board) {
  const QPoint centred(area.left() + (area.width() - bar.width()) / 2,
                       area.top() + (area.height() - bar.height()) / 2);
  // The rows start under the heat lines and run to the board's foot.
  const QRect rows(board.left(), board.top() + board.height() * 3 / 14, board.width(), board.height() * 11 / 14);
  // Only an overlap with the rows counts; a bar that crosses just the board's top strip stays
  // centred.
  if (!QRect(centred, bar).intersects(rows)) return centred;
  constexpr int kGap = 2;
  // QRect::bottom is top + height - 1, hence the added 1: a board at 100 with height 400 ends at
  // 499, and the bar goes to 502.
  const int under = board.bottom() + 1 + kGap;
  if (under + bar.height() <= area.bottom() + 1) return {centred.x(), under};
  // The bar does not start above the available area, even when the board leaves too little room
  // over it.
  return {centred.x(), std::max(area.top(), board.top() - kGap - bar.height())};
}

// Positions are left at zero because boardLayout sets them; the sizes matter, since a layout that
// is not big keeps most of them.
BoardLayout designBoardLayout() {
  BoardLayout d;
  d.title = {0, 0, kTitleWidth, kTitleHeight};
  const double remWidths[4] = {2535, 2415, 2055, 2055};
  for (int k = 0; k < 4; ++k) d.rem[k] = {0, 0, remWidths[k], 255};
  for (RectTw& r : d.heading) r = {0, 0, 855, 255};
  for (int i = 0; i < 8; ++i) {
    for (auto* arr : {&d.mc, &d.dc, &d.hm, &d.xm, &d.dw}) (*arr)[i] = {0, 0, 900, 255};
    d.cj[i] = {0, 0, 1000, 255};
  }
  return d;
}

BoardLayout boardLayout(int W, int H, int screenHeight, const BoardLayout& last) {
  BoardLayout l = last;
  // Both sides must be small: 4000 by 5000 twips is still laid out.
  if (W < 5000 && H < 4000) {
    l.laidOut = false;
    return l;
  }
  l.laidOut = true;
  // On a screen 11520 twips high the limit is 6912, so a window of 7200 is big and one of 6390 is
  // not.
  const bool big = static_cast<float>(H) > 0.6f * static_cast<float>(screenHeight);
  // With H = 7000 a row is 500: the lines fall at 1800 and 2400 with the headings between them,
  // and the eight lanes run from 2500 to 6500.
  const double h = H / 14.0;
  const int c = static_cast<int>(std::lround(W / 9.0));

  l.title.left = W / 2.0 - l.title.width / 2;
  l.title.top = 0.6 * h;

  l.lineX1 = c;
  l.lineX2 = W - c;
  l.line1Y = 4 * h - 0.4 * h;
  l.line2Y = 5 * h - 0.2 * h;

  for (int k = 0; k < 4; ++k) {
    RectTw& r = l.rem[k];
    // For W = 9000, c is 1000 and the four texts start at 1580, 3080, 4580 and 6080.
    r.left = (k + 1) * 1.5 * c + 80;
    if (big) {
      r.height = h;
      r.top = l.line1Y - r.height - 300;
    } else {
      r.top = l.line1Y - r.height - 100;
    }
  }
  if (big) l.remFont = kBigFont;

  for (int k = 0; k < 7; ++k) {
    RectTw& r = l.heading[k];
    r.left = (k + 1) * c;
    r.top = 4 * h + 30;
    // A window barely taller than the headings would give them a negative height.
    r.height = std::max(0.0, l.line2Y - r.top - 20);
  }
  if (big) l.headingFont = kBigFont;

  for (int i = 0; i < 8; ++i) {
    const double top = (5 + i) * h;
    for (auto* arr : {&l.mc, &l.dc, &l.hm, &l.xm, &l.dw, &l.cj}) {
      (*arr)[i].top = top;
      (*arr)[i].height = h;
    }
    l.mc[i].left = c;
    l.dc[i].left = 2 * c;
    l.hm[i].left = 3 * c;
    l.xm[i].left = 4 * c;
    l.dw[i].left = 5 * c;
    l.cj[i].left = 6.3 * c;
    if (big) {
      // Names now end exactly where units begin, as 3.8c plus a width of c is 4.8c.
      l.xm[i].left = 3.8 * c;
      l.xm[i].width = c;
      l.dw[i].left = 4.8 * c;
      l.dw[i].width = c + 50;
    }
  }
  if (big) l.laneFont = kBigFont;
  return l;
}

QString heatListEntry(const QVariant& heat, const QVariant& event, const QVariant& group,
                      const QVariant& round) {
  return QStringLiteral("第") + text(heat) + QStringLiteral("小组") + QStringLiteral("-----") + text(event) +
         QLatin1Char(' ') + text(group) + QLatin1Char(' ') + text(round);
}

QString heatNumberOfEntry(const QString& entry) {
  // Searching from index 1 keeps end - 1 from going negative. An entry starting "第3小组" gives end =
  // 2 and the number "3".
  const int end = entry.indexOf(QStringLiteral("小组"), 1);
  if (end < 0) return entry.mid(1);
  return entry.mid(1, end - 1);
}

BoardTexts boardTexts(const QString& heatNumber, const std::optional<QVariantList>& row) {
  BoardTexts t;
  t.rem[0] = QStringLiteral("第 ") + heatNumber + QStringLiteral(" 小组");
  t.rem[1] = QStringLiteral("项目： ");
  t.rem[2] = QStringLiteral("分组： ");
  t.firstHeading = kPlaceHeading;
  for (int k = 0; k < 8; ++k) t.dc[k] = QLatin1Char(' ') + QString::number(k + 1);
  if (!row) return t;
  const QVariantList& r = *row;
  // A row with fewer columns than expected yields empty texts instead of a read past its end.
  auto at = [&r](int col) { return col < r.size() ? text(r[col]) : QString(); };
  for (int k = 0; k < 8; ++k) {
    const int lane = k + 1;
    t.xm[k] = at(heatrow::name(lane));
    t.cj[k] = basic::Trim(at(heatrow::result(lane)));
    t.dw[k] = at(heatrow::unit(lane));
    t.hm[k] = at(heatrow::bib(lane));
    t.mc[k] = at(heatrow::place(lane));
  }
  const QString event = at(heatrow::kEvent);
  t.rem[1] += event;
  t.rem[2] += at(heatrow::kGroup);
  t.rem[3] = at(heatrow::kRound);
  if (event.contains(QStringLiteral("项%"))) t.firstHeading = kPointsHeading;
  return t;
}

std::optional<int> rotationSeconds(const std::optional<QString>& answer) {
  if (!answer) return 0;
  const double v = basic::Val(*answer);
  // Rounded half to even, as the interval has always been read.
  const double seconds = std::nearbyint(v);
  // The range is tested after rounding: 32.5 becomes 32 and passes, 32.6 becomes 33 and is
  // refused, and -0.4 counts as 0.
  if (seconds < 0 || seconds > 32) return std::nullopt;
  return static_cast<int>(seconds);
}

int nextRotationIndex(int current, int count) {
  if (count <= 0) return -1;
  // With three entries, -1 goes to 0, 0 to 1, and 2 falls through to 0.
  if (current < count - 1) return current + 1;
  return 0;
}

}  // namespace chair::awards
