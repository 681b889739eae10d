// Stations talking through the simulated SMS network: the device control on
// real pseudo-terminals, in process and with the network as its own program.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "common/GSMControl.h"
#include "common/heat_list_message.h"
#include "common/message_panel_texts.h"
#include "platform/ui/prompter.h"
#include "sms_network_process.h"
#include "tools/sms_network/sms_network.h"

using common::GSMControl;

namespace {

const QString kChair = "13900000001";
const QString kField = "13900000002";
const QString kDesk = "13900000003";

// A station's device control on COM `port`, mapped to `path`.
std::unique_ptr<GSMControl> station(int port, const QString& path) {
  qputenv(QStringLiteral("MEET_COM%1").arg(port).toLatin1().constData(), path.toLocal8Bit());
  auto c = std::make_unique<GSMControl>();
  c->setCommSettings("9600,N,8,1");
  c->setCommPortName(port);
  return c;
}

// What a station's window shows: one "number|text" per message.
struct Inbox {
  QStringList lines;
  explicit Inbox(GSMControl& c) {
    QObject::connect(&c, &GSMControl::HaveShortMessageIn, [this, &c] {
      lines << c.RecivedNum() + "|" + c.RecivedString();
    });
  }
  bool waitFor(int count, int ms = 5000) {
    return QTest::qWaitFor([&] { return lines.size() >= count; }, ms);
  }
};

common::HeatListValues heat() {
  common::HeatListValues v;
  v.heatNumber = "012";
  v.event = "100米";
  v.group = "男子甲组";
  v.round = "决赛";
  v.bibs = {"0101", "0102", "0103", "0104", "0105", "0106", "0107", "0108"};
  return v;
}

}  // namespace

TEST(GSMControl, StartsFromItsDefaultsAndOpensOnlyAPortThatIsThere) {
  GSMControl c;
  EXPECT_EQ(c.CommPortName(), 1);
  EXPECT_EQ(c.CommSettings(), "9600,n,8,1");
  EXPECT_EQ(c.RecivedNum(), "");
  EXPECT_EQ(c.RecivedString(), "");
  EXPECT_EQ(c.RecivedDataType(), "char");
  EXPECT_FALSE(c.Timer1->isActive());
  qputenv("MEET_COM7", "/nonexistent/device");
  c.setCommPortName(7);
  EXPECT_FALSE(c.OpenPort());
  EXPECT_FALSE(c.PortIsOpen());
  EXPECT_FALSE(c.ClosePort());
  EXPECT_FALSE(c.PortIsOpen());
  EXPECT_EQ(c.SendShortMessage(false, "1", "unicode", "x", "000"), "ERR4");
}

TEST(SmsNetwork, TwoStationsExchangeAHeatListAndATwoPartResultSheet) {
  tools::SmsNetwork net;
  auto chair = station(5, net.addStation(kChair));
  auto field = station(6, net.addStation(kField));
  ASSERT_TRUE(chair->OpenPort());
  ASSERT_TRUE(field->OpenPort());
  EXPECT_TRUE(chair->PortIsOpen());
  Inbox atChair(*chair), atField(*field);

  // The chair's heat list to the field.
  const common::HeatListWrite list = common::writeChairHeatList(heat());
  ASSERT_EQ(chair->SendShortMessage(false, kField, "unicode", list.text, "000"), "OK");
  ASSERT_TRUE(atField.waitFor(1));
  EXPECT_EQ(atField.lines, QStringList{kChair + "|" + list.text});
  EXPECT_EQ(field->RecivedDataType(), "unicode");

  // The field's result sheet back, in two parts through the field's panel.
  const common::HeatListWrite sheet =
      common::writeResultSheet(heat(), {"12.31", "12.05", "11.98", "12.40", "13.02", "12.77", "0", "12.05"});
  ASSERT_TRUE(sheet.ok());
  ui::ScopedPrompter prompter;
  prompter.get().answerYes();
  QString box = sheet.text;
  common::MessageDevice d;
  d.portIsOpen = [&] { return field->PortIsOpen(); };
  d.send = [&](bool t, const QString& n, const QString& type, const QString& m, const QString& id) {
    return field->SendShortMessage(t, n, type, m, id);
  };
  d.pause = [](int) { QTest::qWait(50); };
  d.processEvents = [] { QCoreApplication::processEvents(); };
  EXPECT_EQ(common::sendFromPanel(common::MessagePanelConfig::field(), &box, kChair, 0, d), common::SendOutcome::Sent);
  ASSERT_TRUE(atChair.waitFor(2));
  const QString part1 = atChair.lines[0].section('|', 1), part2 = atChair.lines[1].section('|', 1);
  EXPECT_TRUE(part1.endsWith("//"));
  EXPECT_TRUE(part2.startsWith("//"));
  // The operator joins the two lines and selects from Z to E.
  const QString joined = part1.chopped(2) + part2.mid(2);
  const auto r = common::readHeatList(joined.left(joined.lastIndexOf('E') + 1), common::HeatListReader::Chair);
  ASSERT_TRUE(r.ok()) << r.refusal.toStdString();
  EXPECT_EQ(r.heatNumber, "012");
  EXPECT_EQ(r.bibs[7], "0108");
  EXPECT_EQ(*r.results[2], "11.98");
  EXPECT_EQ(*r.results[7], "12.05");
  EXPECT_EQ(net.log().size(), 3);

  // The silence timer runs from the last receive; its tick stops it while the
  // port is open, and ticks on while the port is closed.
  EXPECT_TRUE(chair->Timer1->isActive());
  chair->Timer1_Timer();
  EXPECT_FALSE(chair->Timer1->isActive());
  chair->MSComm_OnComm("~9");
  chair->ClosePort();
  chair->Timer1_Timer();
  EXPECT_TRUE(chair->Timer1->isActive());
}

TEST(SmsNetwork, ReportsReceiptsPiecesAndAReopenedPort) {
  tools::SmsNetwork net({.receipts = true, .pieces = 4, .pauseMs = 100, .pace = true});
  auto chair = station(5, net.addStation(kChair));
  auto field = station(6, net.addStation(kField));
  ASSERT_TRUE(chair->OpenPort());
  ASSERT_TRUE(field->OpenPort());
  Inbox atChair(*chair), atField(*field);
  QSignalSpy reports(chair.get(), &GSMControl::HaveSetCommandMessageIn);

  // Delivered once although it arrives in paced pieces; the receipt reaches the
  // chair as a device report that changes the number but shows no message.
  ASSERT_EQ(chair->SendShortMessage(false, kField, "unicode", "测试通道，收到请回复", "000"), "OK");
  ASSERT_TRUE(atField.waitFor(1));
  EXPECT_EQ(atField.lines, QStringList{kChair + "|测试通道，收到请回复"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return chair->RecivedNum() == kField; }, 5000));
  EXPECT_TRUE(atChair.lines.isEmpty());
  EXPECT_EQ(chair->RecivedDataType(), "char");

  // An unknown number is reported back with a "Z" frame.
  const int before = int(reports.size());
  ASSERT_EQ(chair->SendShortMessage(false, "999", "unicode", "x", "000"), "OK");
  ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() >= before + 2; }, 5000));  // answer and report
  EXPECT_TRUE(net.log().last().contains("999"));

  // A station that closes and opens its port again still gets its texts.
  field->ClosePort();
  ASSERT_TRUE(field->OpenPort());
  ASSERT_EQ(chair->SendShortMessage(false, kField, "unicode", "收到，谢谢", "000"), "OK");
  ASSERT_TRUE(atField.waitFor(2));
  EXPECT_EQ(atField.lines.last(), kChair + "|收到，谢谢");
}

TEST(SmsNetworkProgram, AStationWithoutADeviceAndAPortThatGoesAway) {
  testservers::SmsNetworkProcess net;
  ASSERT_TRUE(net.start({kChair}, {kDesk})) << net.output().toStdString();
  auto chair = station(5, net.devicePath(kChair));
  ASSERT_TRUE(chair->OpenPort());
  Inbox atChair(*chair);

  // Texts to the station without a device are printed ...
  ASSERT_EQ(chair->SendShortMessage(false, kDesk, "unicode", "Z,001,100米,男,初赛,0101,E", "000"), "OK");
  EXPECT_TRUE(net.waitForOutput("[" + kDesk + " 收到来自 " + kChair + "] Z,001,100米,男,初赛,0101,E"));
  // ... and lines typed for it are delivered.
  net.type(kDesk + "," + kChair + ",Z,001,100米,男,初赛,0101,,,,,,,,12.3,E\\r\\n\\r\\n");
  ASSERT_TRUE(atChair.waitFor(1));
  EXPECT_EQ(atChair.lines[0], kDesk + "|Z,001,100米,男,初赛,0101,,,,,,,,12.3,E\r\n\r\n");

  // The device going away closes the port and says so.
  QSignalSpy lost(chair.get(), &GSMControl::PortLost);
  net.stop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !lost.isEmpty(); }, 5000));
  EXPECT_FALSE(chair->PortIsOpen());
}
