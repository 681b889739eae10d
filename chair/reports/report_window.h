#pragma once
// What the report windows share around a build: the busy state of their
// buttons and pointer, and the read of the entries that tells the user why
// there is nothing to build.
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QVector>

#include <optional>

#include "chair/entries/entry_rows.h"
#include "platform/db/recordset.h"

class QWidget;

namespace chair {
struct VozerModule;
}

namespace chair::reports {

// While it lives the buttons are disabled and the busy pointer shows;
// release() ends that early, before a message box.
class BusyScope {
 public:
  explicit BusyScope(const QList<QPushButton*>& buttons);
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
  void release();

 private:
  QList<QPointer<QPushButton>> buttons_;
  bool active_ = true;
};

// Every row of 运动员 for a build. A table that cannot be read
// ("运动员表读取失败：" and the reason) or, when `emptyMessage` is given, an
// empty table is told to the user after `busy` is released; nullopt then.
std::optional<QVector<entries::EntryRow>> readEntriesOrTell(const QString& connString, BusyScope& busy,
                                                            const QString& emptyMessage = {});
// The same with 运动员 opened read-only in `rs`, for a build that reads the
// rows where they are: false after the message.
bool openEntriesOrTell(db::Recordset& rs, const QString& connString, BusyScope& busy,
                       const QString& emptyMessage = {});

// The proportional layout of the statistics windows: applied whether or not
// the main window shows; drop-down lists keep their height.
void applyStatisticsLayout(QWidget* window);

// False, after "单位数为0！", "项目数为0！" or "分组数为0！" (the first that
// applies), when the catalogue cannot lay out a statistics table.
bool catalogueCountsOrTell(const VozerModule& m);

// The entries a statistics window counts from, read at its load: a failed
// read is told ("运动员表读取失败：" and the reason) and gives no entries.
QVector<entries::EntryRow> entriesAtLoad(const QString& connString);

}  // namespace chair::reports
