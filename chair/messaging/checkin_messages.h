#pragma once
// The first-round check-in table as station texts: the heat list message of
// each row ("发送检录表") and the records of the check-in list file
// ("导出检录进程表"), both read from the check-in table's recordset in its
// current row order.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "common/heat_list_message.h"

namespace db {
class Recordset;
}

namespace chair::messaging {

// The heat list values of the recordset's current row (first-round layout:
// heat number by its name, event, group, round in columns 1 to 3, the bibs in
// columns 20 to 27).
common::HeatListValues heatListValuesOf(const db::Recordset& rs);

// One message per row, from the first row on; the recordset ends past its
// last row.
QList<common::HeatListWrite> checkInMessages(db::Recordset& rs);

// "发送检录表" from the question on: walks the rows from the first, builds
// each row's message, pauses (`pause(200)`) before every eleventh one, shows
// the refusal of a heat whose values cannot travel and skips it, and hands
// every other message to `send`. Returns the number of messages handed over.
int sendCheckInHeats(db::Recordset& rs, const std::function<void(const QString& message)>& send,
                     const std::function<void(int ms)>& pause);

// Every row's values as the check-in list file carries them, from the first
// row on. `afterRow` (optional) runs once after each row.
QList<QStringList> checkInListRecords(db::Recordset& rs, const std::function<void()>& afterRow = {});

}  // namespace chair::messaging
