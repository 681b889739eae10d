/*
 * Runs a check-in desk program and a race-field program as child processes of the test executable,
 * and carries a heat from the chair window in the test's own process to the desk, on to the field
 * and back as a result sheet. Inside a child, StationDriver reads one JSON object per line from
 * standard input, presses the buttons of the program's own forms and answers with one JSON line
 * that also holds the prompts raised meanwhile. On the test's side, start() brings up the SMS
 * network and the timing device before the children that open them, and command() exchanges one
 * request for one reply. runHeat() needs a successful start(); it compares what a station received
 * with what the one before it sent and fills heat_ as it goes.
 */
#include "rehearsal_stations.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTableView>
#include <QTest>
#include <QTextCursor>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "chair/heats/FrmJLB.h"
#include "chair/mainwindow/FrmChair.h"
#include "check/FrmEntry.h"
#include "check/FrmShow0.h"
#include "check/check_module.h"
#include "check/desk_heats.h"
#include "check/start_up.h"
#include "common/GSMControl.h"
#include "common/MessagePanel.h"
#include "common/forms.h"
#include "common/heat_row.h"
#include "common/heat_list_message.h"
#include "common/message_panel_texts.h"
#include "common/sms_frames.h"
#include "platform/db/recordset.h"
#include "platform/db/recordset_model.h"
#include "platform/serial/serial_port.h"
#include "platform/text/basic.h"
#include "platform/text/gbk.h"
#include "platform/ui/app_setup.h"
#include "platform/ui/prompter.h"
#include "platform/ui/settings_store.h"
#include "reravi/FrmAutoTimer.h"
#include "reravi/FrmCOM.h"
#include "reravi/reravi_module.h"
#include "reravi/start_up.h"
#include "sms_network_process.h"
#include "test_env.h"
#include "tools/timing_device/timing_device.h"

// These numbers also tell senders apart: a station's "take" waits for a message whose sender
// equals the chair's or the desk's number, and runHeat() keeps only sheet parts that come from the
// field's.
const QString RehearsalStations::kChairNumber = QStringLiteral("13900000001");
const QString RehearsalStations::kDeskNumber = QStringLiteral("13900000003");
const QString RehearsalStations::kFieldNumber = QStringLiteral("13900000002");

namespace {

// Written before a program's Main() runs, so the peers' numbers are in place whatever its start-up
// reads. The chair's entry holds two numbers joined by a comma.
const QString kKnownNumbersKey = QStringLiteral("Stations/KnownNumbers");

QJsonArray jsonList(const QStringList& texts) { return QJsonArray::fromStringList(texts); }

// A missing key or a value that is not an array gives an empty list, and an element that is not a
// string becomes an empty text, so callers can read optional reply fields without testing for
// them.
QStringList listOf(const QJsonValue& v) {
  QStringList out;
  for (const QJsonValue& e : v.toArray()) out << e.toString();
  return out;
}

// The text as a panel's send handler sends it: CR LF line ends, trimmed.
QString asSent(QString boxText) {
  // The edit box returns bare LF between its lines, while the message carries CR LF; without this
  // the sent and received texts would differ at each line end.
  boxText.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return basic::Trim(boxText);
}

// Selects, in a receive box, the first heat list of `heatNo`: from "Z," to
// the next "E", as an official drags over it.
bool selectHeatList(QPlainTextEdit* box, const QString& heatNo) {
  const QString text = box->toPlainText();
  // The comma after the number makes the match exact: looking for heat 1 as "Z,1," does not stop
  // at "Z,12,".
  const qsizetype z = text.indexOf(QStringLiteral("Z,") + heatNo + QLatin1Char(','));
  if (z < 0) return false;
  const qsizetype e = text.indexOf(QLatin1Char('E'), z);
  if (e < 0) return false;
  // Cursor positions agree with indexes into the plain text, because a line break counts as one
  // position in both. The second move keeps the anchor at the "Z", and e + 1 takes the closing "E"
  // into the selection.
  QTextCursor cursor = box->textCursor();
  cursor.setPosition(int(z));
  cursor.setPosition(int(e + 1), QTextCursor::KeepAnchor);
  box->setTextCursor(cursor);
  return true;
}

// ====================================================================
// The station side: one program in this process, driven by JSON lines.

class StationDriver {
 public:
  // The name picks the command set in handle(): "check" goes to desk() and "reravi" to field().
  // Another name still runs, but gets an error for anything except "received".
  explicit StationDriver(const QString& name) : name_(name) {}

  // Commands arrive through the event loop rather than a blocking read, so the forms and the
  // serial device keep working between two commands.
  int run() {
    notifier_ = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readInput(); });
    return QCoreApplication::exec();
  }

 private:
  // Does a single read per activation, so it does not block waiting for more input. End of input
  // and a read error both end the program; the test's stop() relies on this when it closes the
  // write channel.
  void readInput() {
    char buf[4096];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
      // A pipe at its end stays readable, so the notifier would go on firing while the forms
      // unload.
      notifier_->setEnabled(false);
      common::unloadAllForms();
      QCoreApplication::exit(0);
      return;
    }
    input_.append(buf, n);
    qsizetype end;
    // A read may bring several lines or part of one. After "A", LF, "B" the loop answers A and
    // leaves B in input_ until the rest of its line arrives.
    while ((end = input_.indexOf('\n')) >= 0) {
      const QByteArray line = input_.left(end);
      input_.remove(0, end + 1);
      // One command at a time: the handlers run nested event loops.
      notifier_->setEnabled(false);
      // A line that does not parse becomes an empty object, whose empty "do" matches no command,
      // so the test still gets an error reply instead of waiting for its timeout. The prompts are
      // added after handle() returns, so they include those its handlers raised.
      QJsonObject reply = handle(QJsonDocument::fromJson(line).object());
      reply.insert(QStringLiteral("prompts"), jsonList(prompts_->texts()));
      // Compact JSON escapes line breaks inside strings, so the LF added here is the only one in
      // the reply and marks its end for command().
      const QByteArray out = QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n';
      std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
      // Standard output is a pipe here and would otherwise hold the reply in its buffer while the
      // test waits for it.
      std::fflush(stdout);
      notifier_->setEnabled(true);
    }
  }

  // command() turns "ok": false into its error text and appends the prompts, so the reason given
  // here is what the test reports.
  static QJsonObject failed(const QString& why) {
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), why}};
  }

  QJsonObject handle(const QJsonObject& r) {
    // Cleared at the start of a command, so the reply shows the prompts of this command and none
    // from the one before.
    prompts_->clear();
    const QString what = r.value(QStringLiteral("do")).toString();
    // Answered before the station's name or start is looked at; before "start" the list is simply
    // empty.
    if (what == u"received") {
      QJsonArray all;
      for (const QStringList& m : received_) all.append(jsonList(m));
      return ok({{QStringLiteral("messages"), all}});
    }
    if (name_ == u"check") return desk(what, r);
    if (name_ == u"reravi") return field(what, r);
    return failed(QStringLiteral("no station ") + name_);
  }

  // Keeps every message the station's device takes in, as it took it.
  void recordMessages(common::GSMControl* device) {
    // Sender and text are read from the device during the signal and stored in that order, which
    // awaitHeatList() relies on as m[0] and m[1]. With the device as context object the connection
    // ends when the device does.
    QObject::connect(device, &common::GSMControl::HaveShortMessageIn, device, [this, device] {
      received_ << QStringList{device->RecivedNum(), device->RecivedString()};
    });
  }

  // Waits for a message from `from` holding the heat list of `heatNo`.
  QString awaitHeatList(const QString& from, const QString& heatNo, int ms = 15000) {
    // A message that came in before the call counts at once; otherwise the wait processes events
    // so that the device can deliver it. The oldest match wins, and an empty result means the time
    // ran out, which is why the wait's own result is dropped.
    QString found;
    (void)QTest::qWaitFor(
        [&] {
          for (const QStringList& m : received_)
            if (m[0] == from && m[1].contains(QStringLiteral("Z,") + heatNo + QLatin1Char(','))) {
              found = m[1];
              return true;
            }
          return false;
        },
        ms);
    return found;
  }

  // Sets "ok" last, so a successful reply has at least one key. The test can therefore take an
  // empty object from command() as failure.
  static QJsonObject ok(QJsonObject o = {}) {
    o.insert(QStringLiteral("ok"), true);
    return o;
  }

  // ---------------------------------------------------------------- Check

  QJsonObject desk(const QString& what, const QJsonObject& r) {
    if (what == u"start") {
      // The application is set up for this program before its settings are opened and its Main()
      // runs.
      ui::setupApplication(*qApp, check::kProgram);
      ui::SettingsStore().setValue(kKnownNumbersKey, r.value(QStringLiteral("known")).toString());
      if (!check::Main()) return failed(QStringLiteral("检录处未能启动"));
      // A window of another type gives null here, and desk_ then stays null, so later commands
      // answer that the desk has not started.
      desk_ = qobject_cast<check::FrmEntry*>(check::enterMainWindow());
      if (!desk_) return failed(QStringLiteral("检录处主窗口未能打开"));
      // Connected before the reply goes out, so a message the test sends after "start" is
      // recorded.
      recordMessages(desk_->msgPanel->GSMControl1);
      desk_->msgPanel->txtTel->setText(r.value(QStringLiteral("tel")).toString());
      // A closed port is reported rather than treated as a failure; start() in the test decides on
      // it and can quote the prompts.
      return ok({{QStringLiteral("portOpen"), desk_->msgPanel->GSMControl1->PortIsOpen()},
                 {QStringLiteral("state"), desk_->msgPanel->lbCommState->text()},
                 {QStringLiteral("folder"), check::cm().appPath}});
    }
    if (!desk_) return failed(QStringLiteral("检录处尚未启动"));
    check::FrmEntry& w = *desk_;
    if (what == u"import") {
      // The answer is prepared before the click, because the handler asks for the file while it
      // runs.
      prompts_->answerFile(r.value(QStringLiteral("file")).toString());
      w.CmdDaoru_Click();
      QStringList heats;
      for (int p = 0; p < w.AdcM.recordCount(); ++p) heats << w.AdcM.valueAt(p, 0).toString();
      return ok({{QStringLiteral("heats"), jsonList(heats)}});
    }
    if (what == u"take") {
      const QString heatNo = r.value(QStringLiteral("heat")).toString();
      // The recorded message proves that the device took it in; the selection below works on the
      // panel's receive box instead, so both the device's and the panel's view of the message are
      // exercised.
      const QString message = awaitHeatList(r.value(QStringLiteral("from")).toString(), heatNo);
      if (message.isEmpty()) return failed(QStringLiteral("检录处没有收到 ") + heatNo + QStringLiteral(" 小组名单"));
      if (!selectHeatList(w.msgPanel->TexAccept, heatNo)) return failed(QStringLiteral("接收信息框内没有 ") + heatNo);
      // Works on the selection just made, so selectHeatList() has to come first. The row in the
      // reply is read after the click and shows the table's current heat, whether it was added now
      // or held before.
      w.Command6_Click();
      return ok({{QStringLiteral("received"), message}, {QStringLiteral("row"), jsonList(check::currentHeatFields(w.AdcM))}});
    }
    if (what == u"call") {
      w.Label4_DblClick();
      check::FrmShow0* show = common::loadedForm<check::FrmShow0>();
      if (!show) return failed(QStringLiteral("放大显示窗口未打开"));
      QStringList texts;
      for (QLabel* l : show->Label1) texts << l->text();
      // The window must be visible, maximised and cover the available area. With 1920 by 1040
      // available, a maximised frame 1900 wide does not pass.
      const QScreen* screen = show->screen();
      // Shown maximised over the whole screen.
      const bool full = show->isVisible() && screen && (show->windowState() & Qt::WindowMaximized) &&
                        show->frameGeometry().contains(screen->availableGeometry());
      // Read while the form still exists; unloadForm() follows, and the reply is built from the
      // copies.
      const QString caption = show->windowTitle();
      common::unloadForm<check::FrmShow0>();
      return ok({{QStringLiteral("texts"), jsonList(texts)},
                 {QStringLiteral("caption"), caption},
                 {QStringLiteral("fullScreen"), full}});
    }
    if (what == u"forward") {
      // The round box follows no row: for a heat from the carried file the
      // official types the round before sending.
      const bool typed = basic::Trim(w.TexLei->text()).isEmpty();
      if (typed) w.TexLei->setText(r.value(QStringLiteral("round")).toString());
      // Set before the click so that a question asked inside the handler finds its answer.
      prompts_->answerYes();
      w.CmdPass_Click();
      // Taken between filling the box and sending, so the result does not depend on what sending
      // leaves in the box.
      const QString sent = asSent(w.msgPanel->TexSend->toPlainText());
      w.msgPanel->Command2_Click();
      return ok({{QStringLiteral("sent"), sent}, {QStringLiteral("typedRound"), typed}});
    }
    return failed(QStringLiteral("检录处不懂 ") + what);
  }

  // ---------------------------------------------------------------- Reravi

  int fieldRowOf(const QString& heatNo) const {
    // Returns the first row whose trimmed heat number matches, or -1, which "arm" reports as an
    // error and "finish" turns into an empty row.
    const db::Recordset& t = field_->AdcM;
    for (int p = 0; p < t.recordCount(); ++p)
      if (basic::Trim(t.valueAt(p, common::heatrow::kHeat).toString()) == heatNo) return p;
    return -1;
  }

  QJsonObject field(const QString& what, const QJsonObject& r) {
    if (what == u"start") {
      ui::setupApplication(*qApp, reravi::kProgram);
      ui::SettingsStore(reravi::kProgram).setValue(kKnownNumbersKey, r.value(QStringLiteral("known")).toString());
      if (!reravi::Main()) return failed(QStringLiteral("赛场工作站未能启动"));
      reravi::enterMainWindow();
      field_ = reravi::mainWindow();
      if (!field_) return failed(QStringLiteral("赛场工作站主窗口未能打开"));
      // The message panel sits on this second form, which has to be open before loadedForm() can
      // find it.
      field_->mnuCOM_Click();
      com_ = common::loadedForm<reravi::FrmCOM>();
      if (!com_) return failed(QStringLiteral("通迅与传输窗口未打开"));
      recordMessages(com_->msgPanel->GSMControl1);
      com_->msgPanel->txtTel->setText(r.value(QStringLiteral("tel")).toString());
      // The field has two ports, one for the timing device and one for SMS; start() requires both
      // to be open.
      return ok({{QStringLiteral("timingOpen"), field_->MSComm1->portOpen()},
                 {QStringLiteral("portOpen"), com_->msgPanel->GSMControl1->PortIsOpen()},
                 {QStringLiteral("state"), com_->msgPanel->lbCommState->text()},
                 {QStringLiteral("folder"), reravi::rv().appPath}});
    }
    // Both pointers are tested, because "start" can fail after the main window opened but before
    // the message form did. The references below depend on it.
    if (!field_ || !com_) return failed(QStringLiteral("赛场工作站尚未启动"));
    reravi::FrmAutoTimer& w = *field_;
    reravi::FrmCOM& com = *com_;
    const QString heatNo = r.value(QStringLiteral("heat")).toString();
    if (what == u"import") {
      prompts_->answerFile(r.value(QStringLiteral("file")).toString());
      w.CmdDaoru_Click();
      QStringList heats;
      for (int p = 0; p < w.AdcM.recordCount(); ++p) heats << w.AdcM.valueAt(p, common::heatrow::kHeat).toString();
      return ok({{QStringLiteral("heats"), jsonList(heats)}});
    }
    if (what == u"take") {
      const QString message = awaitHeatList(r.value(QStringLiteral("from")).toString(), heatNo);
      if (message.isEmpty()) return failed(QStringLiteral("赛场没有收到 ") + heatNo + QStringLiteral(" 小组名单"));
      if (!selectHeatList(com.msgPanel->TexAccept, heatNo)) return failed(QStringLiteral("接收信息框内没有 ") + heatNo);
      // Fills the lane boxes from the selected list. The bibs are copied before jlCmdAdd_Click(),
      // so they show what was read from the message and not what adding leaves behind.
      com.jlCmdPass_Click();
      QStringList bibs;
      for (QLineEdit* b : com.jlTexNumb) bibs << b->text();
      prompts_->answerYes();
      com.jlCmdAdd_Click();
      return ok({{QStringLiteral("received"), message}, {QStringLiteral("bibs"), jsonList(bibs)}});
    }
    if (what == u"arm") {
      const int row = fieldRowOf(heatNo);
      if (row < 0) return failed(QStringLiteral("比赛进程表内没有 ") + heatNo);
      w.DGdm->selectRow(row);
      // Confirms that selecting the row really made this heat current; otherwise the times would
      // be taken for another heat.
      if (basic::Trim(w.TexXZ->text()) != heatNo)
        return failed(QStringLiteral("当前小组是 ") + w.TexXZ->text() + QStringLiteral("，不是 ") + heatNo);
      // The last heat's times are cleared first (清 零); then 就 位 and 预 备.
      prompts_->answerYes();
      w.Command1_Click();
      w.CmdLoad_Click();
      w.CmdSet0_Click();
      // Lanes count from 1 and the labels from 0, so lane 3 is LabTime[2]. A missing value reads
      // as 0, which is outside 1 to 8 and excludes nobody.
      const int excluded = r.value(QStringLiteral("excluded")).toInt();
      if (excluded >= 1 && excluded <= 8) w.LabTime_Click(excluded - 1);
      // The start button being enabled is the evidence that the clearing and both ready steps took
      // effect.
      return ok({{QStringLiteral("armed"), w.CmdStart->isEnabled()}});
    }
    if (what == u"finish") {
      // The lanes must lie in 1 to 8, since they index the labels. The test leaves the excluded
      // lane out of this list, so the wait does not depend on its label.
      QList<int> lanes;
      for (const QJsonValue& v : r.value(QStringLiteral("lanes")).toArray()) lanes << v.toInt();
      // A label still showing "0" has no finish yet. The device has played its script before this
      // command is sent, so the wait covers codes still on their way to the labels.
      const bool all = QTest::qWaitFor(
          [&] {
            for (int lane : lanes)
              if (w.LabTime[lane - 1]->text() == u"0") return false;
            return true;
          },
          10000);
      if (!all) return failed(QStringLiteral("计时设备的终点信号未全部到达"));
      // Times and places are copied after the stop but before the save, and the table row after
      // the save, so the reply holds both what the screen showed and what was stored.
      w.CmdStop_Click();
      QStringList times, places;
      for (int k = 0; k < 8; ++k) {
        times << w.LabTime[k]->text();
        places << w.LabSort[k]->text();
      }
      w.CmdSave_Click();
      QStringList row;
      const int p = fieldRowOf(heatNo);
      if (p >= 0)
        for (const QVariant& v : w.AdcM.rowValues(p)) row << v.toString();
      // The stamps the times came from, as steady-clock nanoseconds.
      QJsonArray stamps{double(reravi::rv().startStamp) * 320};
      // Entry 0 is the start and entry k is lane k. One stamp unit counts as 320 ns, so 3125000
      // units make one second. JSON numbers are doubles, which hold whole nanoseconds exactly up
      // to 2^53, about 104 days.
      for (const qint64 lane : reravi::rv().laneStamps) stamps.append(double(lane) * 320);
      return ok({{QStringLiteral("times"), jsonList(times)},
                 {QStringLiteral("places"), jsonList(places)},
                 {QStringLiteral("row"), jsonList(row)},
                 {QStringLiteral("stampsNs"), stamps}});
    }
    if (what == u"sheet") {
      // Prepared before the first click of the sheet; a second answer is set further down for the
      // send.
      prompts_->answerYes();
      com.CmdAdd_Click();
      com.CmbXiaoZu->setEditText(heatNo);
      com.CmbXiaoZu_Click();
      com.CmdPass_Click();
      // Copied before the send for comparison with what the chair receives.
      const QString sent = com.msgPanel->sendText();
      prompts_->answerYes();  // two parts when long
      com.msgPanel->Command2_Click();
      return ok({{QStringLiteral("sent"), sent}});
    }
    return failed(QStringLiteral("赛场工作站不懂 ") + what);
  }

  QString name_;
  // Switched off while a command runs, so a nested event loop cannot start a second one in the
  // middle of the first.
  std::unique_ptr<QSocketNotifier> notifier_;
  // Bytes read but not yet answered, which may end in an incomplete line.
  QByteArray input_;
  // Answers the program's prompts from the script and collects their texts, so no dialog waits for
  // a person.
  ui::ScopedPrompter prompts_;
  // Sender and text pairs in order of arrival. The list grows for the life of the process, so
  // "received" returns the messages of earlier heats too.
  QList<QStringList> received_;
  // The form pointers are borrowed, not deleted here, and stay null until "start" finds the
  // windows. A station process uses either desk_ or the field_ and com_ pair.
  check::FrmEntry* desk_ = nullptr;
  reravi::FrmAutoTimer* field_ = nullptr;
  reravi::FrmCOM* com_ = nullptr;
};

// Returns the event loop's exit code, which is 0 when the input has ended.
int stationMain(const QString& name) {
  StationDriver driver(name);
  return driver.run();
}

// The test executable runs a station when started with "--station <name>".
[[maybe_unused]] const bool stationRegistered = (testenv::setStationMain(&stationMain), true);

}  // namespace

// ====================================================================
// The test's side.

struct RehearsalStations::Station {
  QString name;
  QProcess proc;
  // Reply bytes read from the child and not yet taken by command().
  QByteArray output;
  // Kept apart from the process object, which gives 0 once the child has ended. Zero here means
  // not started or already stopped, and stop() skips such a station.
  qint64 pid = 0;
};

// Defined here and not in the header, because destroying a unique_ptr to Station needs the
// complete type given above.
RehearsalStations::RehearsalStations() = default;

RehearsalStations::~RehearsalStations() { stop(); }

// Null for an unknown name and also before start() or after stop(); command() reports both as not
// running.
RehearsalStations::Station* RehearsalStations::station(const QString& name) {
  if (name == u"check") return desk_.get();
  if (name == u"reravi") return field_.get();
  return nullptr;
}

bool RehearsalStations::startStation(Station& s, const QString& root, const QStringList& env, QString* error) {
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  // Every program has its own settings folder; no COM port reaches another
  // station's device.
  e.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
  e.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
  // Points all nine ports at a path that does not exist; the caller's entries, applied last, then
  // open the ones this station may use. The desk ends up with a real MEET_COM1 and dead ports 2 to
  // 9.
  for (int n = 1; n <= 9; ++n) e.insert(QStringLiteral("MEET_COM%1").arg(n), QStringLiteral("/nonexistent/tty"));
  // Drops program folders inherited from the shell that runs the test. This must come before the
  // loop below, which puts the station's own folder back.
  for (const char* other : {"VOZER_FOLDER", "RERAVI_FOLDER", "CHECK_FOLDER", "TEAMENTRY_FOLDER"})
    e.remove(QString::fromLatin1(other));
  // Splits at the first "=" only, so a value may contain more of them: "A=b=c" sets A to "b=c".
  for (const QString& kv : env) e.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
  s.proc.setProcessEnvironment(e);
  // The child's error output goes to the test's own, which leaves standard output to the JSON
  // replies.
  s.proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  s.proc.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--station"), s.name});
  if (!s.proc.waitForStarted(5000)) {
    *error = s.name + QStringLiteral(": ") + s.proc.errorString();
    return false;
  }
  // Stored while the child runs, for the kill in stop().
  s.pid = s.proc.processId();
  return true;
}

// The network and the timing device come first because the stations' environments need their
// device paths. A false return leaves whatever has started in place, and stop(), also called by
// the destructor, clears it away.
bool RehearsalStations::start(const QString& root, QString* error) {
  net_ = std::make_unique<testservers::SmsNetworkProcess>();
  if (!net_->start({kChairNumber, kFieldNumber, kDeskNumber})) {
    *error = QStringLiteral("SMS network: ") + net_->output();
    return false;
  }
  // The chair runs in this process, so its port is mapped here; the children get theirs through
  // their environment.
  net_->mapCom(1, kChairNumber);
  timing_ = std::make_unique<tools::TimingDevice>();
  if (!timing_->open()) {
    *error = QStringLiteral("timing device: ") + timing_->error();
    return false;
  }
  // The chair knows the desk (its number typed in the panel) and the field.
  ui::SettingsStore().setValue(kKnownNumbersKey, kDeskNumber + QLatin1Char(',') + kFieldNumber);

  deskFolder_ = root + QStringLiteral("/check");
  fieldFolder_ = root + QStringLiteral("/reravi");
  desk_ = std::make_unique<Station>();
  desk_->name = QStringLiteral("check");
  field_ = std::make_unique<Station>();
  field_->name = QStringLiteral("reravi");
  if (!startStation(*desk_, root + QStringLiteral("/check-home"),
                    {QStringLiteral("CHECK_FOLDER=") + deskFolder_,
                     QStringLiteral("MEET_COM1=") + net_->devicePath(kDeskNumber)},
                    error))
    return false;
  if (!startStation(*field_, root + QStringLiteral("/reravi-home"),
                    {QStringLiteral("RERAVI_FOLDER=") + fieldFolder_,
                     QStringLiteral("MEET_COM1=") + timing_->devicePath(),
                     QStringLiteral("MEET_COM2=") + net_->devicePath(kFieldNumber)},
                    error))
    return false;

  // "tel" is where a station sends to and "known" is whom it hears from. The desk hears from the
  // chair and sends to the field; the field hears from the desk and sends to the chair.
  QJsonObject r = command(QStringLiteral("check"),
                          {{QStringLiteral("do"), QStringLiteral("start")},
                           {QStringLiteral("tel"), kFieldNumber},
                           {QStringLiteral("known"), kChairNumber}},
                          error);
  if (r.isEmpty()) return false;
  // The start command succeeds even with a closed port, so the port is checked separately and the
  // prompts serve as the explanation.
  if (!r.value(QStringLiteral("portOpen")).toBool()) {
    *error = QStringLiteral("the desk's SMS port did not open: ") + listOf(r.value(QStringLiteral("prompts"))).join('\n');
    return false;
  }
  r = command(QStringLiteral("reravi"),
              {{QStringLiteral("do"), QStringLiteral("start")},
               {QStringLiteral("tel"), kChairNumber},
               {QStringLiteral("known"), kDeskNumber}},
              error);
  if (r.isEmpty()) return false;
  if (!r.value(QStringLiteral("portOpen")).toBool() || !r.value(QStringLiteral("timingOpen")).toBool()) {
    *error = QStringLiteral("the field's ports did not open: ") + listOf(r.value(QStringLiteral("prompts"))).join('\n');
    return false;
  }
  return true;
}

// May be called at any stage and more than once: pointers are tested, pid goes to 0 after a
// station has been dealt with, and all members are reset.
void RehearsalStations::stop() {
  for (Station* s : {desk_.get(), field_.get()}) {
    if (!s || s->pid <= 0) continue;
    if (s->proc.state() != QProcess::NotRunning) {
      s->proc.closeWriteChannel();  // the station ends at the end of its input
      // The child gets 5 seconds to unload its forms before it is killed; the second wait lets
      // QProcess collect it, so that it is not destroyed while still running.
      if (!s->proc.waitForFinished(5000)) {
        ::kill(pid_t(s->pid), SIGKILL);
        s->proc.waitForFinished(3000);
      }
    }
    s->pid = 0;
  }
  // The stations go before the timing device and the network, whose devices they hold open.
  desk_.reset();
  field_.reset();
  timing_.reset();
  if (net_) net_->stop();
  net_.reset();
}

QJsonObject RehearsalStations::command(const QString& name, const QJsonObject& request, QString* error,
                                       int timeoutMs) {
  Station* s = station(name);
  if (!s || s->proc.state() != QProcess::Running) {
    *error = name + QStringLiteral(" is not running");
    return {};
  }
  // One request is outstanding at a time, and the reply has no identifier: the next complete line
  // is taken as the answer.
  s->proc.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
  QElapsedTimer t;
  t.start();
  qsizetype end;
  // The chair in this process stays live meanwhile: its device takes messages in.
  while ((end = s->output.indexOf('\n')) < 0) {
    if (t.elapsed() > timeoutMs || s->proc.state() != QProcess::Running) {
      *error = name + QStringLiteral(": no answer to ") + request.value(QStringLiteral("do")).toString();
      return {};
    }
    // The short wait makes the loop come round about every 20 ms, so the chair's events are
    // processed while the station works.
    s->proc.waitForReadyRead(20);
    s->output += s->proc.readAllStandardOutput();
    QCoreApplication::processEvents();
  }
  const QByteArray line = s->output.left(end);
  // Bytes after the line end are kept for the next call.
  s->output.remove(0, end + 1);
  QJsonObject reply = QJsonDocument::fromJson(line).object();
  // Failure comes back as an empty object with *error filled. A success contains "ok", so callers
  // need only test isEmpty().
  if (!reply.value(QStringLiteral("ok")).toBool()) {
    *error = name + QStringLiteral(": ") + reply.value(QStringLiteral("error")).toString() + QStringLiteral(" / ") +
             listOf(reply.value(QStringLiteral("prompts"))).join(QStringLiteral(" / "));
    return {};
  }
  return reply;
}

bool RehearsalStations::joinTwoParts(QPlainTextEdit* box) {
  const QString text = box->toPlainText();
  // The first part's line ends in "//"; the second's starts with its time,
  // "来自[", the number, "]" and "//".
  qsizetype cut = -1;
  // The search runs on through the box and the last matching seam wins, so older messages above it
  // are left alone. The 8 skipped characters are the time: in "ABC//", LF, "12:34:56来自[5]//DEF"
  // the seam is at 3, the next line at 6 and "来自[" at 14.
  for (qsizetype i = text.indexOf(QStringLiteral("//\n")); i >= 0; i = text.indexOf(QStringLiteral("//\n"), i + 1)) {
    const qsizetype next = i + 3;
    const qsizetype close = text.indexOf(QStringLiteral("]//"), next);
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), next);
    if (close >= 0 && (lineEnd < 0 || close < lineEnd) && text.mid(next + 8, 3) == u"来自[") cut = i;
  }
  if (cut < 0) return false;
  // The cut runs from the first part's "//" through the second's "]//". In the example above,
  // positions 3 to 20 go and "ABCDEF" remains.
  const qsizetype end = text.indexOf(QStringLiteral("]//"), cut + 3) + 3;
  QTextCursor c(box->document());
  c.setPosition(int(cut));
  c.setPosition(int(end), QTextCursor::KeepAnchor);
  c.removeSelectedText();
  return true;
}

// A failed command gives an empty list, as does a station without messages; *error tells them
// apart.
QList<QStringList> RehearsalStations::received(const QString& name, QString* error) {
  const QJsonObject r = command(name, {{QStringLiteral("do"), QStringLiteral("received")}}, error);
  QList<QStringList> out;
  for (const QJsonValue& m : r.value(QStringLiteral("messages")).toArray()) out << listOf(m);
  return out;
}

// Returns the desk's prompts followed by the field's. The list is empty on failure, but also when
// neither program prompted, so the caller has to look at *error.
QStringList RehearsalStations::importCheckInList(const QString& checkInListFile, QString* error) {
  QStringList said;
  for (const QString& name : {QStringLiteral("check"), QStringLiteral("reravi")}) {
    const QJsonObject r = command(
        name, {{QStringLiteral("do"), QStringLiteral("import")}, {QStringLiteral("file"), checkInListFile}}, error);
    if (r.isEmpty()) return {};
    said += listOf(r.value(QStringLiteral("prompts")));
  }
  return said;
}

namespace {

// Lanes 1 to 8 of a heat list's bibs, trimmed.
QStringList bibsOf(const QString& heatList, common::HeatListReader reader) {
  const common::HeatListReading r = common::readHeatList(heatList, reader);
  QStringList out;
  for (const QString& b : r.bibs) out << basic::Trim(b);
  return out;
}

QStringList trimmed(QStringList texts) {
  for (QString& t : texts) t = basic::Trim(t);
  return texts;
}

// Both texts encode to GBK and the bytes are the same.
bool sameGbk(const QString& a, const QString& b) {
  // A text that GBK cannot hold fails the comparison even against itself, because both encodings
  // have to succeed before the bytes are compared.
  QByteArray x, y;
  return gbk::encode(a, &x) && gbk::encode(b, &y) && x == y;
}

}  // namespace

QStringList RehearsalStations::runHeat(chair::FrmChair& chair, const QString& heatNo,
                                       const QVector<ScriptedFinish>& finishes, int excludedLane, QString* error) {
  // Reset first and filled step by step, so after a failure heat_ still shows how far this heat
  // came and nothing of the one before.
  heat_ = HeatAtStations();
  HeatAtStations& h = heat_;
  // Gives the empty list that means failure; a success returns at least one message part.
  auto fail = [error](const QString& why) {
    *error = why;
    return QStringList();
  };
  auto* p = dynamic_cast<ui::ScriptedPrompter*>(&ui::prompter());
  if (!p) return fail(QStringLiteral("the chair's prompts are not scripted"));
  if (!desk_ || !field_) return fail(QStringLiteral("the stations are not started"));

  // ---- the chair: its SMS port, the desk as the number it sends to
  if (!chair.msgPanel->GSMControl1->PortIsOpen()) {
    p->clear();
    chair.msgPanel->cmbComm->setCurrentIndex(0);
    chair.msgPanel->btnOpenComm_Click();
    if (!chair.msgPanel->GSMControl1->PortIsOpen())
      return fail(QStringLiteral("the chair's SMS port did not open: ") + p->texts().join('\n'));
  }
  chair.msgPanel->txtTel->setText(kDeskNumber);

  // The heat copied in the check-in table window, pasted into the send box, sent.
  chair::FrmJLB& jlb = common::loadForm<chair::FrmJLB>();
  auto rowOf = [&heatNo](const db::Recordset& rs) {
    for (int r = 0; r < rs.recordCount(); ++r)
      if (basic::Trim(rs.valueAt(r, 0).toString()) == heatNo) return r;
    return -1;
  };
  // Cleared after the port is open, so chairPrompts holds the prompts of this heat's copying and
  // sending alone.
  p->clear();
  // The chair keeps heats in two tables, each with its own grid and copy button. The first table
  // is searched first, and its row is used if the heat is in both.
  if (const int r = rowOf(jlb.AdcM); r >= 0) {
    jlb.DGdm->selectRow(r);
    jlb.Command1_Click();
  } else if (const int later = rowOf(jlb.Adodc1); later >= 0) {
    jlb.DataGrid1->selectRow(later);
    jlb.Command2_Click();
  } else {
    return fail(QStringLiteral("the chair's check-in tables have no heat ") + heatNo);
  }
  chair.msgPanel->CmdNext_Click();
  h.chairSent = asSent(chair.msgPanel->TexSend->toPlainText());
  chair.msgPanel->Command2_Click();
  h.chairPrompts = p->texts();
  // The last prompt must report success. With no prompts at all value(-1) yields an empty text,
  // which also counts as not sent.
  if (h.chairPrompts.value(h.chairPrompts.size() - 1) != u"已成功发送。")
    return fail(QStringLiteral("the chair did not send: ") + h.chairPrompts.join('\n'));

  // ---- the desk: takes it in (or finds it held from the carried file), calls it, sends it on
  QString why;
  QJsonObject r = command(QStringLiteral("check"),
                          {{QStringLiteral("do"), QStringLiteral("take")},
                           {QStringLiteral("heat"), heatNo},
                           {QStringLiteral("from"), kChairNumber}},
                          &why);
  if (r.isEmpty()) return fail(why);
  h.deskReceived = r.value(QStringLiteral("received")).toString();
  h.deskTakePrompts = listOf(r.value(QStringLiteral("prompts")));
  h.deskRow = listOf(r.value(QStringLiteral("row")));
  // Compared as GBK bytes before the desk's own handling is judged, so a message changed on the
  // way is told apart from a desk that rejected a good one.
  if (!sameGbk(h.deskReceived, h.chairSent))
    return fail(QStringLiteral("the desk received「") + h.deskReceived + QStringLiteral("」, the chair sent「") +
                h.chairSent + QStringLiteral("」"));
  // A heat imported earlier from the carried file is already in the table. That one refusal is
  // accepted; another prompt, or a further one beside it, is a failure.
  const QString held = QStringLiteral("表内已有 ") + heatNo + QStringLiteral(" 小组序号 请做修改处理后再添入！");
  if (!h.deskTakePrompts.isEmpty() && h.deskTakePrompts != QStringList{held})
    return fail(QStringLiteral("the desk did not take the heat: ") + h.deskTakePrompts.join('\n'));
  if (h.deskRow.size() != 28 || basic::Trim(h.deskRow[0]) != heatNo)
    return fail(QStringLiteral("the desk's current heat is not ") + heatNo + QStringLiteral(": ") + h.deskRow.join('|'));

  r = command(QStringLiteral("check"), {{QStringLiteral("do"), QStringLiteral("call")}}, &why);
  if (r.isEmpty()) return fail(why);
  h.called = listOf(r.value(QStringLiteral("texts")));
  h.calledCaption = r.value(QStringLiteral("caption")).toString();
  h.calledFullScreen = r.value(QStringLiteral("fullScreen")).toBool();

  // The round from the current row is passed along, and the station types it only if its round box
  // is blank.
  r = command(QStringLiteral("check"),
              {{QStringLiteral("do"), QStringLiteral("forward")}, {QStringLiteral("round"), h.deskRow[3]}}, &why);
  if (r.isEmpty()) return fail(why);
  h.deskSent = r.value(QStringLiteral("sent")).toString();
  h.deskTypedRound = r.value(QStringLiteral("typedRound")).toBool();
  h.deskSendPrompts = listOf(r.value(QStringLiteral("prompts")));
  if (h.deskSendPrompts.value(h.deskSendPrompts.size() - 1) != u"已成功发送。")
    return fail(QStringLiteral("the desk did not send: ") + h.deskSendPrompts.join('\n'));

  // ---- the field: takes it in, times it from the device, saves
  r = command(QStringLiteral("reravi"),
              {{QStringLiteral("do"), QStringLiteral("take")},
               {QStringLiteral("heat"), heatNo},
               {QStringLiteral("from"), kDeskNumber}},
              &why);
  if (r.isEmpty()) return fail(why);
  h.fieldReceived = r.value(QStringLiteral("received")).toString();
  h.fieldTakePrompts = listOf(r.value(QStringLiteral("prompts")));
  const QStringList fieldBibs = trimmed(listOf(r.value(QStringLiteral("bibs"))));
  if (!sameGbk(h.fieldReceived, h.deskSent))
    return fail(QStringLiteral("the field received「") + h.fieldReceived + QStringLiteral("」, the desk sent「") +
                h.deskSent + QStringLiteral("」"));
  const QString added = QStringLiteral("已将 ") + heatNo + QStringLiteral(" 小组添加到比赛进程表内！");
  const QString fieldHeld = QStringLiteral("比赛进程表中已有 ") + heatNo + QStringLiteral(" 小组!");
  // Only the last prompt is judged, since questions may come before it. Adding the heat and
  // finding it already in the table both count as taken.
  const QString fieldSaid = h.fieldTakePrompts.value(h.fieldTakePrompts.size() - 1);
  if (fieldSaid != added && fieldSaid != fieldHeld)
    return fail(QStringLiteral("the field did not add the heat: ") + h.fieldTakePrompts.join('\n'));

  // The device: the start, then each finish at its time after it.
  QString script = QStringLiteral("@0 9\n");
  // Lanes whose finish the field must show. The excluded lane's code is still played, but nobody
  // waits for its time.
  QJsonArray timed;
  QVector<ScriptedFinish> ordered = finishes;
  // The script has to run in time order whatever order the caller gave; the stable sort keeps
  // equal times in the caller's order.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const ScriptedFinish& a, const ScriptedFinish& b) { return a.seconds < b.seconds; });
  for (const ScriptedFinish& f : ordered) {
    // Seconds become whole milliseconds followed by the lane's code: 12.345 s in lane 3 gives
    // "@12345 3".
    script += QStringLiteral("@%1 %2\n").arg(qRound64(f.seconds * 1000)).arg(f.lane);
    if (f.lane != excludedLane) timed.append(f.lane);
  }
  QVector<tools::TimingStep> steps;
  if (!tools::TimingDevice::parseScript(script, &steps, &why)) return fail(QStringLiteral("timing script: ") + why);

  // Timed once, by what the field promises whatever the load. A byte's way
  // from the device to the field's reader runs through the terminal layer's
  // kernel worker at the usual priority: on a quiet computer a tenth of a
  // millisecond, on a busy one now and then several, and the field can time
  // only what has reached it. So each time shown is checked against the
  // field's own stamps (their interval to the hundredth), and each stamp
  // against the device's record of its write: never before it, and in the
  // order of the writes. Not against the script either: a device thread
  // woken late sends late, and the field rightly times that.
  r = command(QStringLiteral("reravi"),
              {{QStringLiteral("do"), QStringLiteral("arm")},
               {QStringLiteral("heat"), heatNo},
               {QStringLiteral("excluded"), excludedLane}},
              &why);
  if (r.isEmpty()) return fail(why);
  h.armPrompts = listOf(r.value(QStringLiteral("prompts")));
  if (!r.value(QStringLiteral("armed")).toBool())
    return fail(QStringLiteral("the field is not ready to time: ") + h.armPrompts.join('\n'));

  // Drops the record of earlier heats, because the loop further down takes its start and finishes
  // from all recorded writes.
  timing_->clearWrites();
  timing_->play(steps);
  if (!timing_->waitPlayed(30000)) return fail(QStringLiteral("the timing device did not play its script"));
  // What the device really sent: each code's write, by the device's own record.
  qint64 startNs = -1;
  std::array<qint64, 8> finishNs;
  finishNs.fill(-1);
  // One write may carry several codes, and they share its time. '9' is the start, and '1' to '8'
  // go to index 0 to 7; if a code was written twice, the later write counts.
  for (const tools::TimingWrite& w : timing_->writes())
    for (const char c : w.bytes) {
      if (c == '9') startNs = w.ns;
      else if (c >= '1' && c <= '8') finishNs[c - '1'] = w.ns;
    }
  if (startNs < 0) return fail(QStringLiteral("the timing device wrote no start"));

  r = command(QStringLiteral("reravi"),
              {{QStringLiteral("do"), QStringLiteral("finish")},
               {QStringLiteral("heat"), heatNo},
               {QStringLiteral("lanes"), timed}},
              &why);
  if (r.isEmpty()) return fail(why);
  h.laneTimes = listOf(r.value(QStringLiteral("times")));
  h.places = listOf(r.value(QStringLiteral("places")));
  h.fieldRow = listOf(r.value(QStringLiteral("row")));
  // The index base differs from the other lists here: stamps has the start at 0 and lane k at k,
  // while laneTimes and finishNs have lane k at k - 1.
  const QJsonArray stamps = r.value(QStringLiteral("stampsNs")).toArray();
  h.excludedLane = excludedLane;
  h.sentTimes.fill(0, 8);
  // Nine entries, with the start at 0 and lane k at k; sentTimes has eight and starts with lane 1.
  h.stampLagMs.fill(0, 9);
  // The two processes' times can be subtracted only because they count the same steady clock. A
  // write at 1000000000 ns stamped at 1000350000 ns is a lag of 0.35 ms; a negative lag means a
  // stamp before the write.
  h.stampLagMs[0] = (stamps.at(0).toDouble() - double(startNs)) / 1e6;
  for (int k = 0; k < 8; ++k) {
    // A lane without a finish keeps 0 in both lists. The excluded lane gets its sent time but no
    // lag.
    if (finishNs[k] < 0) continue;
    h.sentTimes[k] = double(finishNs[k] - startNs) / 1e9;
    if (k + 1 != excludedLane) h.stampLagMs[k + 1] = (stamps.at(k + 1).toDouble() - double(finishNs[k])) / 1e6;
  }
  const auto early = [&](int i, const QString& what) {
    return fail(QStringLiteral("heat %1: the field stamped %2 %3 ms before the device wrote it")
                    .arg(heatNo, what)
                    .arg(-h.stampLagMs[i], 0, 'f', 2));
  };
  // kEarliestMs is the slack allowed for a stamp that seems to come before its write. The start is
  // checked first because all lane times are measured from it.
  if (h.stampLagMs[0] < -kEarliestMs) return early(0, QStringLiteral("the start"));
  // Each timed code's write and stamp (ns), the start first.
  std::vector<std::pair<qint64, double>> written{{startNs, stamps.at(0).toDouble()}};
  for (const ScriptedFinish& f : finishes) {
    if (f.lane == excludedLane) continue;
    if (h.stampLagMs[f.lane] < -kEarliestMs) return early(f.lane, QStringLiteral("lane %1's finish").arg(f.lane));
    const double shown = h.laneTimes.value(f.lane - 1).toDouble();
    // The field's own interval from start to finish: stamps of 2000000000 and 14345600000 ns give
    // 12.3456 s.
    const double stamped = (stamps.at(f.lane).toDouble() - stamps.at(0).toDouble()) / 1e9;
    // The shown time is rounded, so it may differ by up to kRounding; 12.35 shown for 12.3456 is
    // 0.0044 away.
    if (std::abs(shown - stamped) > kRounding)
      return fail(QStringLiteral("heat %1: lane %2 timed %3 s; the field stamped its finish %4 s after the start "
                                 "(the device sent it %5 s after, scripted %6 s)")
                      .arg(heatNo)
                      .arg(f.lane)
                      .arg(h.laneTimes.value(f.lane - 1))
                      .arg(stamped, 0, 'f', 4)
                      .arg(h.sentTimes[f.lane - 1], 0, 'f', 4)
                      .arg(f.seconds));
    written.push_back({finishNs[f.lane - 1], stamps.at(f.lane).toDouble()});
  }
  // Sorts by write time and then by stamp, so codes written at the same moment cannot fail the
  // order check. Writes at 100 and 200 stamped 250 and 240 do fail it.
  std::stable_sort(written.begin(), written.end());
  for (std::size_t i = 1; i < written.size(); ++i)
    if (written[i].second < written[i - 1].second)
      return fail(QStringLiteral("heat %1: the field's stamps are not in the order the device wrote the codes").arg(heatNo));

  // Bibs and IDs are the same at every station.
  QStringList deskBibs, fieldRowBibs;
  // The two programs lay out their rows differently, hence the separate column functions. value()
  // gives blanks for a missing column, so an empty field row becomes eight blank bibs instead of
  // an access out of range.
  for (int k = 1; k <= 8; ++k) {
    deskBibs << basic::Trim(h.deskRow.value(common::heatlistrow::bib(k)));
    fieldRowBibs << basic::Trim(h.fieldRow.value(common::heatrow::bib(k)));
  }
  // The chair's message is the reference for the four lists below. A message is read with the
  // reader of the station that takes it: Desk for the chair's, Field for the desk's.
  const QStringList chairBibs = bibsOf(h.chairSent, common::HeatListReader::Desk);
  for (const auto& [station, bibs] :
       {std::pair{QStringLiteral("the desk's row"), deskBibs},
        std::pair{QStringLiteral("the desk's message"), bibsOf(h.deskSent, common::HeatListReader::Field)},
        std::pair{QStringLiteral("the field's heat list"), fieldBibs},
        std::pair{QStringLiteral("the field's row"), fieldRowBibs}}) {
    if (bibs != chairBibs)
      return fail(station + QStringLiteral(" has bibs ") + bibs.join(',') + QStringLiteral(", the chair sent ") +
                  chairBibs.join(','));
  }

  // ---- the result sheet back to the chair, in two parts when long
  QStringList got;
  // Connected before the command, because command() processes events and parts can arrive while it
  // still waits for the reply. The handler refers to local variables, so it is disconnected on
  // both ways out.
  const QMetaObject::Connection recorder =
      QObject::connect(chair.msgPanel->GSMControl1, &common::GSMControl::HaveShortMessageIn, chair.msgPanel->GSMControl1, [&] {
        if (chair.msgPanel->GSMControl1->RecivedNum() == kFieldNumber) got << chair.msgPanel->GSMControl1->RecivedString();
      });
  r = command(QStringLiteral("reravi"), {{QStringLiteral("do"), QStringLiteral("sheet")}, {QStringLiteral("heat"), heatNo}},
              &why, 60000);
  if (r.isEmpty()) {
    QObject::disconnect(recorder);
    return fail(why);
  }
  h.fieldSent = r.value(QStringLiteral("sent")).toString();
  h.fieldSendPrompts = listOf(r.value(QStringLiteral("prompts")));
  const QString whole = basic::Trim(h.fieldSent);
  // Splits the sent text with the shared twoParts() to know what should arrive. A text of exactly
  // kMaxUnicodeMessage characters stays whole.
  const QStringList parts = whole.size() > common::kMaxUnicodeMessage ? common::twoParts(whole) : QStringList{whole};
  (void)QTest::qWaitFor([&] { return got.size() >= parts.size(); }, 15000);
  QObject::disconnect(recorder);
  h.chairReceived = got;
  // The wait ends as soon as enough parts are in, so this catches too few after the timeout as
  // well as too many.
  if (got.size() != parts.size())
    return fail(QStringLiteral("the chair received %1 of the %2 parts: ").arg(got.size()).arg(parts.size()) +
                h.fieldSendPrompts.join('\n'));
  // Compared by position, so the parts must also have arrived in the order they were sent.
  for (int i = 0; i < parts.size(); ++i)
    if (!sameGbk(got[i], parts[i]))
      return fail(QStringLiteral("the chair received「") + got[i] + QStringLiteral("」, the field sent「") + parts[i] +
                  QStringLiteral("」"));
  const QString box = chair.msgPanel->TexAccept->toPlainText();
  for (const QString& part : got) {
    QString shown = part;
    // The box holds LF where the message has CR LF, so the part is converted before it is searched
    // for.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!box.contains(shown)) return fail(QStringLiteral("the chair's message box does not show「") + part + QStringLiteral("」"));
  }
  return got;
}
