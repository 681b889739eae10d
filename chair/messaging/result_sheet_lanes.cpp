#include "chair/messaging/result_sheet_lanes.h"

#include <QStringList>

#include "common/heat_list_message.h"
#include "common/place_rule.h"
#include "platform/text/basic.h"

namespace chair::messaging {

std::array<QString, 8> lanePlaces(const std::array<QString, 8>& results, common::PlaceOrder order) {
  QStringList heat(9);
  bool anyNoResult = false;
  for (int lane = 0; lane < 8; ++lane) {
    // A mark that is no number is no result: read by its first digits,
    // "2:10.00" would be placed first as 2.
    heat[lane + 1] = common::isReadableResult(results[lane]) ? results[lane] : QString();
    anyNoResult = anyNoResult || common::isNoResult(heat[lane + 1]);
  }
  const QStringList placed = common::placeHeat(heat, order);
  std::array<QString, 8> places;
  for (int lane = 0; lane < 8; ++lane) {
    places[lane] = placed[lane + 1];
    // A place of a heat with an empty lane is written as the old runtime
    // wrote the corrected number: with one leading blank, in either order,
    // so a field final shows as a track final does.
    if (anyNoResult && !places[lane].isEmpty()) places[lane].prepend(QLatin1Char(' '));
  }
  return places;
}

ResultSheetFill readResultSheet(const QString& selection, const BibLookup& nameOf, const BibLookup& unitOf,
                                const PlaceOrderLookup& orderOf) {
  QString text = selection;
  text.replace(QChar(QChar::ParagraphSeparator), QStringLiteral("\r\n"));
  const common::HeatListReading r = common::readHeatList(text, common::HeatListReader::Chair);
  ResultSheetFill fill;
  if (!r.ok()) {
    fill.refusal = r.refusal;
    return fill;
  }
  fill.heatNumber = r.heatNumber;
  fill.event = r.event;
  fill.group = r.group;
  fill.round = r.round;

  // A lane the message carries no result for has none: its box is emptied,
  // so no result of an earlier heat stays under the new names.
  std::array<QString, 8> results;
  QList<common::UnreadableResult> unreadable;
  for (int lane = 0; lane < 8; ++lane) {
    results[lane] = r.results[lane].value_or(QString());
    if (!common::isReadableResult(results[lane]))
      unreadable << common::UnreadableResult{
          common::heatLaneWhere(r.heatNumber, lane + 1), results[lane]};
  }
  // Refused before the panel shows it: its places would rest on the part of
  // the text that reads as a number.
  if (!unreadable.isEmpty()) {
    fill.refusal = common::unreadableResultsMessage(unreadable, QStringLiteral("成绩单未接收，请与赛场核对！"));
    return fill;
  }
  QString stop;
  const std::optional<common::PlaceOrder> order =
      orderOf ? orderOf(fill.event, &stop) : common::PlaceOrder::SmallerFirst;
  if (!order) {
    fill.refusal = stop;
    return fill;
  }
  const std::array<QString, 8> places = lanePlaces(results, *order);
  const bool pooled = fill.heatNumber.contains(QStringLiteral("SP"));
  for (int lane = 0; lane < 8; ++lane) {
    LaneValues& l = fill.lanes[lane];
    l.bib = r.bibs[lane];
    const QString key = pooled ? basic::Trim(l.bib) : l.bib;
    l.name = nameOf ? nameOf(key) : QString();
    l.unit = unitOf ? unitOf(key) : QString();
    l.result = results[lane];
    l.place = places[lane];
  }
  return fill;
}

}  // namespace chair::messaging
