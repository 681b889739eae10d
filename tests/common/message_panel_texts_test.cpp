// The message panel's logic: the send with its result texts and the two-part
// send, the phrases, the time, the paste, and the received-message line.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>

#include "common/message_panel_texts.h"
#include "common/sms_frames.h"
#include "platform/ui/prompter.h"

using common::MessagePanelConfig;
using common::SendOutcome;

namespace {

// A device that checks each message as the real control does and keeps what
// went out; `failFrom` makes the n-th send (1-based) fail with ERR7.
struct FakeDevice {
  bool open = true;
  int failFrom = 0;
  QStringList sent;
  QStringList ids;
  // The lambdas hold `this`, so the FakeDevice must outlive the MessageDevice it returns. In
  // return, `open` and `failFrom` are read at the moment of each call, and a test may change them
  // between sends.
  common::MessageDevice device() {
    common::MessageDevice d;
    d.portIsOpen = [this] { return open; };
    d.send = [this](bool telType, const QString& tel, const QString& type, const QString& m, const QString& id) {
      QByteArray frame;
      // The real frame builder supplies the result, so its checks on number, text and port apply
      // here too. The frame itself is thrown away.
      QString r = common::buildSendFrame(telType, tel, type, m, id, open, &frame);
      // sent.size() + 1 is the number of the message now going out. With failFrom = 2 the first
      // gives 0 + 1 and goes, the second gives 1 + 1 and fails. A failed message is not kept, so
      // the count stays and later sends fail as well.
      if (r == "OK" && failFrom > 0 && int(sent.size()) + 1 >= failFrom) r = "ERR7";
      if (r == "OK") sent << m, ids << id;
      return r;
    };
    // No real waiting, or each two-part test would last as long as the station's pause.
    d.pause = [](int) {};
    d.processEvents = [] {};
    return d;
  }
};

class MessagePanel : public ::testing::Test {
 protected:
  void SetUp() override { prompter_ = std::make_unique<ui::ScopedPrompter>(); }
  ui::ScriptedPrompter& prompts() { return prompter_->get(); }
  SendOutcome send(const QString& text, const QString& tel = "13900000001",
                   const MessagePanelConfig& c = MessagePanelConfig::chair()) {
    // sendFromPanel works on the box through the pointer, so after the call `box` shows what the
    // send left in it, such as the trimmed text.
    box = text;
    return common::sendFromPanel(c, &box, tel, 0, dev.device());
  }
  FakeDevice dev;
  QString box;
  std::unique_ptr<ui::ScopedPrompter> prompter_;
};

}  // namespace

TEST_F(MessagePanel, RefusalsComeBeforeAnySend) {
  struct Case {
    QString text, tel;
    bool open;
    const char* told;
  } cases[] = {
      {"    ", "139", true, "发送内容不能为空！"},
      {"x", "   ", true, "在对方号码中输入手机号才能‘发送’。"},
      {"x", "139", false, "串口未打开,请先打开串口"},
  };
  for (const Case& c : cases) {
    prompts().clear();
    dev.open = c.open;
    EXPECT_EQ(send(c.text, c.tel), SendOutcome::Refused);
    EXPECT_EQ(prompts().texts(), QStringList{c.told});
  }
  // Nothing clears `sent` in the loop, so this one check covers all three refusals.
  EXPECT_TRUE(dev.sent.isEmpty());
  // The port is still closed from the last case, and the box is trimmed all the same: a refused
  // send changes the text too.
  EXPECT_EQ(send("    "), SendOutcome::Refused);
  EXPECT_EQ(box, "");  // trimmed in the box itself
}

TEST_F(MessagePanel, OneMessageUpToSeventyCharacters) {
  // With its blanks the text has 74 characters, so going out as one message shows that the limit
  // is measured after trimming.
  EXPECT_EQ(send("  " + QString(70, u'中') + "  ", " 139 "), SendOutcome::Sent);
  EXPECT_EQ(prompts().texts(), QStringList{"已成功发送。"});
  EXPECT_EQ(dev.sent, QStringList{QString(70, u'中')});
  EXPECT_EQ(dev.ids, QStringList{"000"});
  EXPECT_EQ(box, QString(70, u'中'));
}

TEST_F(MessagePanel, TwoPartsAtTheLimits) {
  // 71 characters: 35 + "//", then "//" + 36.
  const QString t71 = QString(35, u'a') + QString(36, u'b');
  // The answer is scripted before the send, because the question comes up inside it.
  prompts().answerYes();
  EXPECT_EQ(send(t71), SendOutcome::Sent);
  EXPECT_EQ(prompts().texts(),
            (QStringList{"数据超长!将以//符做间隔，分两封发送。", "现在分两封发送吗？",
                         "已成功发送前半内容，接着发送后后半内容。", "已成功发送。"}));
  EXPECT_EQ(dev.sent, (QStringList{QString(35, u'a') + "//", "//" + QString(36, u'b')}));
  EXPECT_EQ(dev.ids, (QStringList{"000", "000"}));

  // 136 characters still go; from 137 on nothing is sent and no question is asked.
  prompts().clear();
  // FakeDevice keeps adding to `sent`; without this the two parts of the 71-character text would
  // be counted below.
  dev.sent.clear();
  prompts().answerYes();
  // 136 splits into 68 and 68, and with the two characters of "//" each part is exactly 70, the
  // most one message takes.
  EXPECT_EQ(send(QString(136, u'x')), SendOutcome::Sent);
  EXPECT_EQ(dev.sent.size(), 2);
  // At 137 the longer half is 69, and 69 + 2 = 71 no longer fits in one message.
  for (int length : {137, 138, 300}) {
    prompts().clear();
    dev.sent.clear();
    EXPECT_EQ(send(QString(length, u'x')), SendOutcome::TooLong);
    EXPECT_EQ(prompts().texts(), (QStringList{"数据超长!将以//符做间隔，分两封发送。",
                                              "数据超长，分两封也无法发送，请删减内容后再发送！"}));
    EXPECT_TRUE(dev.sent.isEmpty());
  }
}

TEST_F(MessagePanel, TwoPartNoAndFailures) {
  prompts().answerNo();
  EXPECT_EQ(send(QString(80, u'x')), SendOutcome::Declined);
  // The notice and the question, and nothing after the No.
  EXPECT_EQ(prompts().texts().size(), 2);
  EXPECT_TRUE(dev.sent.isEmpty());

  // Part 2 failing: both boxes of part 1, then the error.
  prompts().clear();
  // Nothing has been sent so far, so part 1 still goes and part 2 is the first to fail.
  dev.failFrom = 2;
  prompts().answerYes();
  EXPECT_EQ(send(QString(80, u'x')), SendOutcome::Failed);
  EXPECT_EQ(prompts().texts().last(), "发送错误！");
  // Part 1 is already out and stays counted, although the outcome as a whole is Failed.
  EXPECT_EQ(dev.sent.size(), 1);

  // A failed single send: its code's text, then the error.
  prompts().clear();
  dev.failFrom = 1;
  dev.sent.clear();
  EXPECT_EQ(send("x"), SendOutcome::Failed);
  // ERR7 is shown as 未知错误!, and the send adds its own closing error to that.
  EXPECT_EQ(prompts().texts(), (QStringList{"未知错误!", "发送错误！"}));
}

TEST_F(MessagePanel, TheFieldNamesTheLengthAndPausesBetweenParts) {
  int paused = 0;
  const MessagePanelConfig& field = MessagePanelConfig::field();
  // The fixture's send() makes its own device, so this test calls sendFromPanel directly with one
  // whose pause is replaced. The other functions still record into `dev`.
  common::MessageDevice d = dev.device();
  d.pause = [&](int ms) { paused = ms; };
  prompts().answerYes();
  box = QString(80, u'x');
  EXPECT_EQ(common::sendFromPanel(field, &box, "139", 0, d), SendOutcome::Sent);
  EXPECT_EQ(prompts().texts(), (QStringList{" 80 位数据超长!将以//符做间隔，分开发送。", "现在分开发送吗？",
                                            "已完成发送前半内容，接着发送后后半内容。", "已完成发送。"}));
  // The pause is handed over in milliseconds and only noted here, so the test does not wait the
  // ten seconds or so.
  EXPECT_EQ(paused, 9999);
}

TEST_F(MessagePanel, SplitKeepsSurrogatePairsWhole) {
  // 40 characters and then a pair straddling the middle of 81 code units.
  const QString pair = QString::fromUcs4(U"\U0001F600");
  // The pair takes code units 39 and 40. Cutting at 81 / 2 = 40 would part its two halves and
  // leave a broken character in each message, so the cut moves back to 39.
  const QString text = QString(39, u'a') + pair + QString(40, u'b');
  ASSERT_EQ(text.size(), 81);
  const QStringList parts = common::twoParts(text);
  EXPECT_EQ(parts[0], QString(39, u'a') + "//");
  EXPECT_EQ(parts[1], "//" + pair + QString(40, u'b'));
}

TEST_F(MessagePanel, PhraseTimeAndPaste) {
  EXPECT_EQ(common::appendPhrase("", "收到，谢谢"), "收到，谢谢");
  // A box of blanks counts as empty for the line break, yet its blanks are kept.
  EXPECT_EQ(common::appendPhrase("   ", "收到，谢谢"), "   收到，谢谢");
  EXPECT_EQ(common::appendPhrase("第3组", "收到，谢谢"), "第3组\r\n收到，谢谢");
  EXPECT_EQ(common::appendTime("到达", QDateTime(QDate(2026, 5, 1), QTime(9, 5, 7))), "到达09:05:07");
  // The blank text is still returned as it came; the user is told, but the paste is not held back.
  EXPECT_EQ(common::pasteIntoSendBox("  "), "  ");
  EXPECT_EQ(prompts().texts(), QStringList{"当前剪切板没有复制任何赛次的数据，请到检录表窗口先进行准备！"});
  EXPECT_EQ(common::pasteIntoSendBox(" Z,1,E "), " Z,1,E ");
  // Still the one text from the blank paste: the second paste told the user nothing.
  EXPECT_EQ(prompts().texts().size(), 1);
  EXPECT_EQ(MessagePanelConfig::chair().phrases.size(), 11);
  EXPECT_EQ(MessagePanelConfig::chair().phrases[4], "广播通知  项  组运动员到检录处检录吗？");
}

TEST_F(MessagePanel, ReceivedLinesAndUnknownSenders) {
  const QDateTime t(QDate(2026, 5, 1), QTime(14, 3, 9));
  // The two lists become one, each number trimmed; the comma at the end of the first adds no empty
  // number.
  const QStringList known = common::knownNumbers(" 13900000001, 13900000002 ,", " 13800000000 ");
  EXPECT_EQ(known, (QStringList{"13900000001", "13900000002", "13800000000"}));
  EXPECT_TRUE(common::isKnownNumber("13800000000", known));
  // An empty item left over from splitting an empty list would match an empty sender and pass it
  // as known.
  EXPECT_FALSE(common::isKnownNumber("", common::knownNumbers("", "")));
  const QString l1 = common::receivedLine(t, "13900000001", "收到", true);
  const QString l2 = common::receivedLine(t, "666", "Z,1,E", false);
  EXPECT_EQ(l1, "14:03:09来自[13900000001]收到");
  EXPECT_EQ(l2, "14:03:09来自[666]（未登记号码）Z,1,E");

  // Where each station puts a new line.
  const QString chair = common::addReceivedLine(MessagePanelConfig::chair(),
                                                common::addReceivedLine(MessagePanelConfig::chair(), "", l1), l2);
  // The chair's break goes before each line, the first one included, so its box begins with an
  // empty line.
  EXPECT_EQ(chair, "\r\n" + l1 + "\r\n" + l2);
  const QString desk = common::addReceivedLine(MessagePanelConfig::desk(),
                                               common::addReceivedLine(MessagePanelConfig::desk(), "old", l1), l2);
  EXPECT_EQ(desk, l2 + "\r\n" + l1 + "\r\nold");
  // The field puts the new line on top, like the desk, but also adds a line end after the old
  // text.
  EXPECT_EQ(common::addReceivedLine(MessagePanelConfig::field(), "old", l1), l1 + "\r\nold\r\n");

  // The line a selection starts on tells whether it came from an unknown number.
  const QString box = QString(chair).replace("\r\n", "\n");
  EXPECT_FALSE(common::lineFromUnknownNumber(box, int(box.indexOf("收到"))));
  EXPECT_TRUE(common::lineFromUnknownNumber(box, int(box.indexOf("Z,1"))));
  // The mark counts only in the head that receivedLine writes. A sender who types it into the
  // message does not make the line one from an unknown number.
  EXPECT_FALSE(common::lineFromUnknownNumber("Z,（未登记号码）,E", 0));
}
