/*
 * Wraps the reading of the entries table with what the user sees: disabled buttons, the wait
 * pointer and a message when nothing can be built. A build creates a BusyScope first and passes it
 * to readEntriesOrTell or openEntriesOrTell, which release it when they have something to tell and
 * otherwise leave it running for the build. The remaining functions serve the statistics windows
 * and need no busy state.
 */
#include "chair/reports/report_window.h"

#include <QApplication>

#include "chair/reports/report_rows.h"
#include "chair/vozer_module.h"
#include "common/proportional_layout.h"
#include "platform/ui/prompter.h"

namespace chair::reports {

BusyScope::BusyScope(const QList<QPushButton*>& buttons) {
  for (QPushButton* b : buttons) {
    buttons_ << b;
    b->setEnabled(false);
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyScope::~BusyScope() { release(); }

void BusyScope::release() {
  // Qt stacks override cursors, so the flag lets one construction undo exactly one: the destructor
  // after an early release must not pop a cursor that someone else set.
  if (!active_) return;
  active_ = false;
  for (const QPointer<QPushButton>& b : buttons_)
    if (b) b->setEnabled(true);
  QApplication::restoreOverrideCursor();
}

std::optional<QVector<entries::EntryRow>> readEntriesOrTell(const QString& connString, BusyScope& busy,
                                                            const QString& emptyMessage) {
  QString error;
  std::optional<QVector<entries::EntryRow>> rows = readAllEntries(connString, &error);
  if (!rows) {
    busy.release();
    ui::prompter().message(QStringLiteral("运动员表读取失败：") + error, ui::MessageKind::Warning);
    return std::nullopt;
  }
  // Without a message an empty table is an ordinary result, so the caller gets an empty list and
  // must cope with no rows.
  if (rows->isEmpty() && !emptyMessage.isEmpty()) {
    busy.release();
    ui::prompter().message(emptyMessage);
    return std::nullopt;
  }
  return rows;
}

bool openEntriesOrTell(db::Recordset& rs, const QString& connString, BusyScope& busy,
                       const QString& emptyMessage) {
  if (!rs.open(connString, QStringLiteral("运动员"), db::LockMode::ReadOnly)) {
    busy.release();
    ui::prompter().message(QStringLiteral("运动员表读取失败：") + rs.lastError(), ui::MessageKind::Warning);
    return false;
  }
  if (rs.recordCount() == 0 && !emptyMessage.isEmpty()) {
    busy.release();
    ui::prompter().message(emptyMessage);
    return false;
  }
  return true;
}

void applyStatisticsLayout(QWidget* window) {
  common::LayoutSettings settings;
  settings.applySkip = {"mnu", "MSComm", "MNU", "CDg"};
  settings.noHeight = {"Cmb", "Comb"};
  common::layoutApply(window, settings);
}

bool catalogueCountsOrTell(const VozerModule& m) {
  const QString message = m.unitCount == 0    ? QStringLiteral("单位数为0！")
                          : m.eventCount == 0 ? QStringLiteral("项目数为0！")
                          : m.groupCount == 0 ? QStringLiteral("分组数为0！")
                                              : QString();
  if (message.isEmpty()) return true;
  ui::prompter().message(message);
  return false;
}

// A failed read and an empty table both come back as an empty list; the message alone tells them
// apart.
QVector<entries::EntryRow> entriesAtLoad(const QString& connString) {
  QString error;
  std::optional<QVector<entries::EntryRow>> rows = readAllEntries(connString, &error);
  if (rows) return std::move(*rows);
  ui::prompter().message(QStringLiteral("运动员表读取失败：") + error, ui::MessageKind::Warning);
  return {};
}

}  // namespace chair::reports
