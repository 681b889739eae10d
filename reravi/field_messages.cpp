/*
 * Moves heats between station messages, the boxes of two frames and the heat table. Inwards,
 * receiveHeatList fills a frame and looks up names and units by bib, addHeatRefusal checks it, and
 * appendHeatRow writes it as a new row. Outwards, findHeatRow gives the position from which
 * fillResultSheetFrame copies the boxes, resultSheetRefusal checks them and resultSheetMessage
 * builds the text. appendHeatRow does not repeat the checks, so its caller has to ask for the
 * refusal first.
 */
#include "reravi/field_messages.h"

#include <QVariant>

#include "common/bib_lookup.h"
#include "common/heat_row.h"
#include "common/place_rule.h"
#include "platform/db/recordset.h"
#include "platform/text/basic.h"

namespace reravi {

namespace hr = common::heatrow;

// ---------------------------------------------------------------- heat lists in

void clearHeatListFrame(HeatListFrame* frame) {
  for (int k = 0; k < 8; ++k) {
    frame->names[k].clear();
    frame->units[k].clear();
    frame->bibs[k].clear();
  }
  frame->heatNo.clear();
  frame->group.clear();
  frame->event.clear();
}

// The lookup matches by containment, so a line break left in the key would have to stand in the
// stored bib as well. "012" followed by CR LF becomes "012".
QString bibLookupKey(const QString& bib) {
  QString key = basic::Trim(bib);
  key.remove(QLatin1Char('\r'));
  key.remove(QLatin1Char('\n'));
  return key;
}

// Only Null passes a lane over here: an empty name or unit is taken.
QString nameOfBib(const db::Recordset& heats, const QString& bib) {
  return common::bibLookup(heats, bib, &hr::bib, &hr::name, common::EmptyValue::Counts);
}
// Looked up apart from the name. If the first lane matching the key has a name but a Null unit,
// the unit comes from a later matching lane.
QString unitOfBib(const db::Recordset& heats, const QString& bib) {
  return common::bibLookup(heats, bib, &hr::bib, &hr::unit, common::EmptyValue::Counts);
}

QString receiveHeatList(const QString& selected, const db::Recordset& heats, HeatListFrame* frame) {
  clearHeatListFrame(frame);
  const common::HeatListReading r = common::readHeatList(selected, common::HeatListReader::Field);
  // The clearing has already happened, so a refused text leaves a frame with nothing but its old
  // round.
  if (!r.ok()) return r.refusal;
  // A box whose element the text lacks keeps its text: only the round can
  // still hold one after the clearing.
  const qsizetype n = r.elements.size();
  // Elements 1 to 4 are heat number, event, group and round, and the bibs start at element 5. A
  // text of 7 elements would fill those four boxes and bibs[0] and bibs[1].
  if (n > 1) frame->heatNo = r.heatNumber;
  if (n > 2) frame->event = r.event;
  if (n > 3) frame->group = r.group;
  if (n > 4) frame->round = r.round;
  for (int k = 0; k < 8; ++k) {
    if (n > 5 + k) frame->bibs[k] = r.bibs[k];
    // Only the key is cleaned; the bib stays in its box as received.
    const QString key = bibLookupKey(frame->bibs[k]);
    frame->names[k] = nameOfBib(heats, key);
    frame->units[k] = unitOfBib(heats, key);
  }
  return {};
}

QString addHeatQuestion(const HeatListFrame& frame) {
  return QStringLiteral("确实要将此名单添加到比赛进程表中去吗?注意其比赛属性是：") + frame.round;
}

QString addHeatRefusal(const HeatListFrame& frame, const db::Recordset& heats) {
  if (frame.heatNo.isEmpty()) return QStringLiteral("当前小组栏内容不能为空!");
  if (frame.event.isEmpty()) return QStringLiteral("项目栏内容不能为空!");
  if (frame.group.isEmpty()) return QStringLiteral("分组栏内容不能为空!");
  // appendHeatRow stores the number trimmed, so both sides are compared trimmed; otherwise "12 "
  // would pass as new beside a stored "12".
  const QString heatNo = basic::Trim(frame.heatNo);
  const int rows = heats.isOpen() ? heats.recordCount() : 0;
  for (int r = 0; r < rows; ++r) {
    if (basic::Trim(heats.valueAt(r, hr::kHeat).toString()) == heatNo)
      return QStringLiteral("比赛进程表中已有 ") + heatNo + QStringLiteral(" 小组!");
  }
  return {};
}

bool appendHeatRow(const QString& connString, const HeatListFrame& frame, QString* error) {
  db::Recordset rows;
  if (!rows.open(connString, QStringLiteral("比赛进程"))) {
    *error = rows.lastError();
    return false;
  }
  QStringList names;
  QVariantList values;
  // Each call adds to both lists, which keeps names[i] paired with values[i]. The field name is
  // taken from the open table by column position.
  auto put = [&](int column, const QString& value) {
    names << rows.fieldName(column);
    values << basic::Trim(value);
  };
  put(hr::kHeat, frame.heatNo);
  put(hr::kEvent, frame.event);
  put(hr::kGroup, frame.group);
  put(hr::kRound, frame.round);
  // The arrays count lanes from 0 and the column helpers from 1, so names[0] belongs to lane 1.
  // Results and places are not put: the frame has none.
  for (int k = 0; k < 8; ++k) {
    put(hr::name(k + 1), frame.names[k]);
    put(hr::bib(k + 1), frame.bibs[k]);
    put(hr::unit(k + 1), frame.units[k]);
  }
  // update() runs only after addNew() has succeeded; lastError() is read straight after whichever
  // of them failed.
  if (!rows.addNew(names, values) || !rows.update()) {
    *error = rows.lastError();
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- result sheets out

void clearResultSheetLanes(ResultSheetFrame* frame) {
  // The list holds pointers so that the frame's own boxes are emptied, not copies of the arrays.
  for (auto* lane : {&frame->names, &frame->units, &frame->bibs, &frame->results, &frame->places})
    for (QString& box : *lane) box.clear();
}

void clearResultSheetFrame(ResultSheetFrame* frame) {
  clearResultSheetLanes(frame);
  frame->round.clear();
  frame->group.clear();
  frame->event.clear();
}

// Only the stored number is trimmed here, so heatNo must arrive trimmed: "12 " would not find
// "12". A table that is not open gives -1, like a heat that is not there.
int findHeatRow(const db::Recordset& heats, const QString& heatNo) {
  const int rows = heats.isOpen() ? heats.recordCount() : 0;
  for (int r = 0; r < rows; ++r)
    if (basic::Trim(heats.valueAt(r, hr::kHeat).toString()) == heatNo) return r;
  return -1;
}

// position must be a real row, so findHeatRow's -1 has to be dealt with before. Clear the frame
// first when it holds another heat: a lane whose result is Null here would keep that heat's
// result.
void fillResultSheetFrame(const db::Recordset& heats, int position, ResultSheetFrame* frame) {
  auto take = [&](int column, QString* box) {
    const QVariant v = heats.valueAt(position, column);
    if (!v.isNull()) *box = v.toString();
  };
  take(hr::kGroup, &frame->group);
  take(hr::kEvent, &frame->event);
  take(hr::kRound, &frame->round);
  for (int k = 0; k < 8; ++k) {
    take(hr::name(k + 1), &frame->names[k]);
    take(hr::unit(k + 1), &frame->units[k]);
    take(hr::bib(k + 1), &frame->bibs[k]);
    take(hr::result(k + 1), &frame->results[k]);
    take(hr::place(k + 1), &frame->places[k]);
  }
}

QString resultSheetRefusal(const QString& heatNo, const ResultSheetFrame& frame) {
  if (basic::Trim(heatNo).isEmpty()) return QStringLiteral("小组号内容不能为空!");
  if (basic::Trim(frame.event).isEmpty()) return QStringLiteral("项目编码内容不能为空!");
  if (basic::Trim(frame.group).isEmpty()) return QStringLiteral("分组内容不能为空!");
  // The chair refuses such a sheet on arrival; told here, the lane can be
  // corrected before anything is sent.
  QList<common::UnreadableResult> unreadable;
  // All eight lanes are gone through before answering, so one message names every result to be
  // corrected.
  for (int lane = 0; lane < 8; ++lane)
    if (!common::isReadableResult(frame.results[lane]))
      unreadable << common::UnreadableResult{common::heatLaneWhere(heatNo, lane + 1), frame.results[lane]};
  if (!unreadable.isEmpty())
    return common::unreadableResultsMessage(unreadable, QStringLiteral("成绩单未写到发送区，请改正后再发送！"));
  return {};
}

// Names, units and places stay behind; the message is built from the heat's four values, the bibs
// and the results.
common::HeatListWrite resultSheetMessage(const QString& heatNo, const ResultSheetFrame& frame) {
  common::HeatListValues heat;
  heat.heatNumber = heatNo;
  heat.event = frame.event;
  heat.group = frame.group;
  heat.round = frame.round;
  heat.bibs = frame.bibs;
  return common::writeResultSheet(heat, frame.results);
}

}  // namespace reravi
