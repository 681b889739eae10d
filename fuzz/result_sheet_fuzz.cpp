// The chair's result sheet reader as the receive box hands it a selection
// (a line break selected there comes as U+2029). The input is read as such a
// selection; its pieces between commas are also written by the field's
// result sheet writer, and what the writer takes must read back as written.
#include <cstddef>
#include <cstdint>

#include <QStringList>

#include "chair/messaging/result_sheet_lanes.h"
#include "common/heat_list_message.h"
#include "platform/text/basic.h"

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
  if (!fill.ok()) {
    // A refused selection leaves the lane panel as it was: nothing to fill.
    if (!fill.heatNumber.isEmpty() || !fill.event.isEmpty() || !fill.group.isEmpty() || !fill.round.isEmpty())
      __builtin_trap();
    for (const auto& l : fill.lanes)
      if (!l.bib.isEmpty() || !l.result.isEmpty() || !l.place.isEmpty()) __builtin_trap();
    return;
  }
  const bool pooled = fill.heatNumber.contains(QStringLiteral("SP"));
  for (const auto& l : fill.lanes) {
    const QString key = pooled ? basic::Trim(l.bib) : l.bib;
    if (l.name != nameOf(key) || l.unit != unitOf(key) || !isPlace(l.place)) __builtin_trap();
  }
}

// The selection the operator makes of a written message: from "Z" to "E",
// every line break as the receive box gives it.
QString selectionOf(const QString& written) {
  QString s = written.left(written.lastIndexOf(u'E') + 1);
  s.replace(QStringLiteral("\r\n"), QString(QChar::ParagraphSeparator));
  return s;
}

void checkWrite(const QStringList& pieces) {
  auto piece = [&](int i) { return i < pieces.size() ? pieces[i] : QString(); };
  common::HeatListValues heat{piece(0), piece(1), piece(2), piece(3), {}};
  std::array<QString, 8> results;
  for (int i = 0; i < 8; ++i) {
    heat.bibs[i] = piece(4 + i);
    results[i] = piece(12 + i);
  }
  QStringList trimmed{basic::Trim(heat.heatNumber), basic::Trim(heat.event), basic::Trim(heat.group),
                      basic::Trim(heat.round)};
  for (const QString& b : heat.bibs) trimmed << basic::Trim(b);
  for (const QString& r : results) trimmed << basic::Trim(r);

  const common::HeatListWrite w = common::writeResultSheet(heat, results);
  if (!w.ok()) {
    // Refused: no text, and the refusal names the first value that cannot
    // travel.
    QString first;
    for (const QString& v : trimmed)
      if (common::cannotTravel(v)) {
        first = v;
        break;
      }
    if (!w.text.isEmpty() || first.isNull() || w.refusal != common::cannotTravelMessage(first)) __builtin_trap();
    return;
  }
  for (const QString& v : trimmed)
    if (common::cannotTravel(v)) __builtin_trap();
  if (!w.text.endsWith(QStringLiteral("E\r\n\r\n"))) __builtin_trap();
  const ResultSheetFill fill = chair::messaging::readResultSheet(selectionOf(w.text), nameOf, unitOf);
  if (!fill.ok()) __builtin_trap();
  if (fill.heatNumber != trimmed[0] || fill.event != trimmed[1] || fill.group != trimmed[2] ||
      fill.round != trimmed[3])
    __builtin_trap();
  for (int i = 0; i < 8; ++i)
    if (fill.lanes[i].bib != trimmed[4 + i] || fill.lanes[i].result != trimmed[12 + i]) __builtin_trap();
  // The heat list writers give the same heat without results.
  const common::HeatListWrite list = common::writeChairHeatList(
      common::HeatListValues{trimmed[0], trimmed[1], trimmed[2], trimmed[3], heat.bibs});
  if (!list.ok()) __builtin_trap();
  {
    const ResultSheetFill l = chair::messaging::readResultSheet(selectionOf(list.text), nameOf, unitOf);
    if (!l.ok() || l.heatNumber != trimmed[0]) __builtin_trap();
    for (int i = 0; i < 8; ++i)
      if (l.lanes[i].bib != heat.bibs[i] || !l.lanes[i].result.isEmpty()) __builtin_trap();
  }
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
