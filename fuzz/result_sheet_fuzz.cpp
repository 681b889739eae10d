// The chair's result sheet reader as the receive box hands it a selection
// (a line break selected there comes as U+2029), and the field's
// "准备发送当前小组" that writes one. The input is read as such a selection;
// its pieces between commas are also a heat's boxes at the field, and a sheet
// the field lets go must read back at the chair as written.
#include <array>
#include <cstddef>
#include <cstdint>

#include <QStringList>

#include "chair/messaging/result_sheet_lanes.h"
#include "common/heat_list_message.h"
#include "common/place_rule.h"
#include "platform/text/basic.h"
#include "reravi/field_messages.h"

namespace {

using chair::messaging::ResultSheetFill;

QString nameOf(const QString& bib) { return QStringLiteral("名") + bib; }
QString unitOf(const QString& bib) { return QStringLiteral("单位") + bib; }

bool isPlace(const QString& place) {
  if (place.isEmpty()) return true;
  bool ok = false;
  const int n = basic::Trim(place).toInt(&ok);
  return ok && n >= 0 && n <= 8;
}

void checkRead(const QString& selection) {
  const ResultSheetFill fill = chair::messaging::readResultSheet(selection, nameOf, unitOf);
  QString text = selection;
  text.replace(QChar(QChar::ParagraphSeparator), QStringLiteral("\r\n"));
  const common::HeatListReading reading = common::readHeatList(text, common::HeatListReader::Chair);
  if (!fill.ok()) {
    // The lane panel is left as it was: nothing to fill. The refusal is the
    // chair reader's own, or a result the place rule cannot read.
    for (const auto& l : fill.lanes)
      if (!l.bib.isEmpty() || !l.name.isEmpty() || !l.unit.isEmpty() || !l.result.isEmpty() || !l.place.isEmpty())
        __builtin_trap();
    if (!reading.ok()) {
      if (fill.refusal != reading.refusal) __builtin_trap();
      return;
    }
    bool unreadable = false;
    for (const auto& r : reading.results) unreadable = unreadable || !common::isReadableResult(r.value_or(QString()));
    if (!unreadable) __builtin_trap();
    return;
  }
  // Taken: the values as the message holds them.
  if (!reading.ok() || fill.heatNumber != reading.heatNumber || fill.event != reading.event ||
      fill.group != reading.group || fill.round != reading.round)
    __builtin_trap();
  const bool pooled = fill.heatNumber.contains(QStringLiteral("SP"));
  for (int i = 0; i < 8; ++i) {
    const auto& l = fill.lanes[i];
    const QString key = pooled ? basic::Trim(l.bib) : l.bib;
    if (l.bib != reading.bibs[i] || l.result != reading.results[i].value_or(QString()) ||
        !common::isReadableResult(l.result) || l.name != nameOf(key) || l.unit != unitOf(key) || !isPlace(l.place))
      __builtin_trap();
  }
}

// The selection the operator makes of a written message: from "Z" to "E",
// every line break as the receive box gives it.
QString selectionOf(const QString& written) {
  QString s = written.left(written.lastIndexOf(u'E') + 1);
  s.replace(QStringLiteral("\r\n"), QString(QChar::ParagraphSeparator));
  return s;
}

// Whether a writer's refusal is the one of a text longer than any message.
bool refusedAsTooLong(const QString& refusal) {
  return refusal.contains(QString::number(common::kHeatListLongestText) + QStringLiteral("个字符"));
}

void checkWrite(const QStringList& pieces) {
  auto piece = [&](int i) { return i < pieces.size() ? pieces[i] : QString(); };
  // The heat combo's text and the panel's boxes.
  const QString heatNo = piece(0);
  reravi::ResultSheetFrame frame;
  frame.event = piece(1);
  frame.group = piece(2);
  frame.round = piece(3);
  for (int i = 0; i < 8; ++i) {
    frame.bibs[i] = piece(4 + i);
    frame.results[i] = piece(12 + i);
  }
  // Empty boxes and results that are no number are refused before the
  // message is built.
  bool refused = basic::Trim(heatNo).isEmpty() || basic::Trim(frame.event).isEmpty() ||
                 basic::Trim(frame.group).isEmpty();
  for (const QString& r : frame.results) refused = refused || !common::isReadableResult(r);
  if (reravi::resultSheetRefusal(heatNo, frame).isEmpty() == refused) __builtin_trap();
  if (refused) return;

  // The message: every value trimmed, in message order; its length is the
  // heat list's with each result and its "," before the "E".
  common::HeatListValues heat{basic::Trim(heatNo), basic::Trim(frame.event), basic::Trim(frame.group),
                              basic::Trim(frame.round), {}};
  std::array<QString, 8> results;
  for (int i = 0; i < 8; ++i) {
    heat.bibs[i] = basic::Trim(frame.bibs[i]);
    results[i] = basic::Trim(frame.results[i]);
  }
  QStringList trimmed{heat.heatNumber, heat.event, heat.group, heat.round};
  for (const QString& b : heat.bibs) trimmed << b;
  for (const QString& r : results) trimmed << r;
  qsizetype size = common::heatListText(heat).size();
  for (const QString& r : results) size += r.size() + 1;
  QString first;
  for (const QString& v : trimmed)
    if (common::cannotTravel(v)) {
      first = v;
      break;
    }

  const common::HeatListWrite w = reravi::resultSheetMessage(heatNo, frame);
  if (!w.ok()) {
    // Refused, no text: a value that cannot travel, named, or a sheet longer
    // than any message, told with the bound.
    if (!w.text.isEmpty()) __builtin_trap();
    const bool namesValue = !first.isNull() && w.refusal == common::cannotTravelMessage(first);
    const bool namesLength = size > common::kHeatListLongestText && refusedAsTooLong(w.refusal);
    if (!namesValue && !namesLength) __builtin_trap();
    return;
  }
  if (!first.isNull() || size > common::kHeatListLongestText) __builtin_trap();
  if (!w.text.endsWith(QStringLiteral("E\r\n\r\n"))) __builtin_trap();
  const ResultSheetFill fill = chair::messaging::readResultSheet(selectionOf(w.text), nameOf, unitOf);
  if (!fill.ok()) __builtin_trap();
  if (fill.heatNumber != trimmed[0] || fill.event != trimmed[1] || fill.group != trimmed[2] ||
      fill.round != trimmed[3])
    __builtin_trap();
  for (int i = 0; i < 8; ++i)
    if (fill.lanes[i].bib != trimmed[4 + i] || fill.lanes[i].result != trimmed[12 + i]) __builtin_trap();

  // The chair's heat list of the same heat, the bibs as stored (blanks
  // around them kept, which may make it too long), reads back without results.
  common::HeatListValues stored = heat;
  stored.bibs = frame.bibs;
  const common::HeatListWrite list = common::writeChairHeatList(stored);
  const bool listTooLong = common::heatListText(stored).size() > common::kHeatListLongestText;
  if (list.ok() == listTooLong) __builtin_trap();
  if (!list.ok()) {
    if (!list.text.isEmpty() || !refusedAsTooLong(list.refusal)) __builtin_trap();
    return;
  }
  const ResultSheetFill l = chair::messaging::readResultSheet(selectionOf(list.text), nameOf, unitOf);
  if (!l.ok() || l.heatNumber != trimmed[0]) __builtin_trap();
  for (int i = 0; i < 8; ++i)
    if (l.lanes[i].bib != stored.bibs[i] || !l.lanes[i].result.isEmpty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  checkRead(text);
  checkRead(selectionOf(text));
  const qsizetype z = text.indexOf(u'Z');
  QStringList pieces = text.mid(z < 0 ? 0 : z + 1).split(u',');
  if (z >= 0) pieces.removeFirst();  // the empty piece after "Z"
  checkWrite(pieces);
  return 0;
}
