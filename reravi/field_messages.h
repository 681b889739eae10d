#pragma once
// The station texts of the field's message window, without a window: a heat
// list taken in from the receive box and added to the heat table, and a
// heat's row turned into the result sheet message for the chair.
//
// Everything here reads the heat table by position, so the main window's
// current row (the heat being timed) never moves.
#include <QString>

#include <array>

#include "common/heat_list_message.h"

namespace db {
class Recordset;
}

namespace reravi {

// ---- heat lists in ("输入通讯") ----

// The frame's boxes.
struct HeatListFrame {
  QString heatNo, event, group, round;  // jlTexXz, jlTexXiang, jlTexZu, jlTexLei
  std::array<QString, 8> names, units, bibs;
};

// "清  除": every box but the round.
void clearHeatListFrame(HeatListFrame* frame);

// The key a received bib is looked up by: trimmed of blanks, then every CR
// and LF taken out.
QString bibLookupKey(const QString& bib);
// The name and the unit of a bib in the heat table: the first lane, rows in
// the table's order, whose bib contains the key and whose name (unit) is not
// Null; empty when none.
QString nameOfBib(const db::Recordset& heats, const QString& bib);
QString unitOfBib(const db::Recordset& heats, const QString& bib);

// "接收小组名单" on the selected text (a selected line break already read as
// CR LF). The frame is emptied first; then the refusal, or the heat with each
// lane's name and unit looked up. Returns the refusal, empty when taken.
QString receiveHeatList(const QString& selected, const db::Recordset& heats, HeatListFrame* frame);

// The question "添入比赛进程" asks first.
QString addHeatQuestion(const HeatListFrame& frame);
// Its refusals after Yes, in order (empty boxes, then a heat number already
// in the table); empty when the heat may be added.
QString addHeatRefusal(const HeatListFrame& frame, const db::Recordset& heats);
// Appends the frame's heat, every value trimmed of blanks, as one new row of
// the table at `connString`, through a recordset of its own. False with the
// database's reason in *error; nothing is written then.
bool appendHeatRow(const QString& connString, const HeatListFrame& frame, QString* error);

// ---- result sheets out ("输出通迅") ----

// The panel's boxes but the heat number, which is the heat combo's text.
struct ResultSheetFrame {
  QString event, group, round;  // TexXiang, TexZu, TexXx
  std::array<QString, 8> names, units, bibs, results, places;
};

// The 40 lane boxes emptied; "清  除" also empties event, group and round.
void clearResultSheetLanes(ResultSheetFrame* frame);
void clearResultSheetFrame(ResultSheetFrame* frame);

// The first position, in the table's order, whose 小组序号 trimmed of
// blanks equals `heatNo` exactly; -1 when none.
int findHeatRow(const db::Recordset& heats, const QString& heatNo);
// The boxes from the row at `position`, values as stored; a Null field
// leaves its box as it was.
void fillResultSheetFrame(const db::Recordset& heats, int position, ResultSheetFrame* frame);

// The refusal of "准备发送当前小组" for empty boxes, in order, then for
// results that are no number, naming their lanes; empty when the message may
// be built.
QString resultSheetRefusal(const QString& heatNo, const ResultSheetFrame& frame);
// The message, every value trimmed; a value that cannot travel is refused.
common::HeatListWrite resultSheetMessage(const QString& heatNo, const ResultSheetFrame& frame);

}  // namespace reravi
