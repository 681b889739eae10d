// The message panel's receive box: each line where the station's placement
// puts it, the rest of the box left as it was, and every line kept until the
// box is emptied, however many come. Both boxes refuse a paste far longer
// than any message.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>

#include "common/MessagePanel.h"
#include "common/message_panel_texts.h"
#include "platform/ui/prompter.h"

using common::MessagePanel;
using common::MessagePanelConfig;

TEST(MessagePanelReceiveBox, LinesGoWhereThePlacementSaysAndNoneIsDropped) {
  QWidget body;
  for (const MessagePanelConfig* config :
       {&MessagePanelConfig::chair(), &MessagePanelConfig::field(), &MessagePanelConfig::desk()}) {
    MessagePanel panel(&body, *config, common::MessagePanelPlaces());
    const auto placement = int(config->placement);
    // The box reads as the panel's texts put the lines together.
    QString expected;
    for (const QString line : {QStringLiteral("08:00:01来自[139]：甲"), QStringLiteral("乙\r\n丙"), QString(),
                               QStringLiteral("丁")}) {
      panel.addLine(line);
      expected = common::addReceivedLine(*config, expected, line);
    }
    EXPECT_EQ(panel.TexAccept->toPlainText(), common::boxText(expected)) << placement;

    // Three meet days' messages and more: the oldest stays with every line
    // after it, and its line of the box is not written again.
    constexpr int kHeld = 150000;
    QStringList held;
    held.reserve(kHeld);
    for (int i = 1; i <= kHeld; ++i) held << QString::number(i);
    const bool onTop = config->placement != MessagePanelConfig::LinePlacement::Append;
    if (onTop) std::reverse(held.begin(), held.end());
    expected = held.join(QStringLiteral("\r\n"));
    held.clear();
    panel.TexAccept->setPlainText(common::boxText(expected));
    const QTextDocument* doc = panel.TexAccept->document();
    // The oldest line: the first, or the last with text where lines go on
    // top (the station may end the box with a line end).
    const auto oldestLine = [&] {
      QTextBlock b = onTop ? doc->lastBlock() : doc->firstBlock();
      while (onTop && b.isValid() && b.text().isEmpty()) b = b.previous();
      return b;
    };
    QTextBlock oldest = oldestLine();
    ASSERT_EQ(oldest.text(), QStringLiteral("1")) << placement;
    oldest.setUserState(1);
    for (int i = kHeld + 1; i <= kHeld + 3; ++i) {
      panel.addLine(QString::number(i));
      expected = common::addReceivedLine(*config, expected, QString::number(i));
    }
    EXPECT_EQ(panel.TexAccept->toPlainText(), common::boxText(expected)) << placement;
    oldest = oldestLine();
    EXPECT_EQ(oldest.text(), QStringLiteral("1")) << placement;
    EXPECT_EQ(oldest.userState(), 1) << placement;

    // 清空接收区 alone empties it.
    panel.clearReceiveButton_Click();
    EXPECT_TRUE(panel.TexAccept->toPlainText().isEmpty()) << placement;
  }
}

// Megabytes pasted on one line would keep the window laying the line out for
// minutes: past the bound the paste is refused by its length, and the box
// keeps what it held; at the bound it goes in. Both boxes, every station,
// by the keys and by the chair's 粘贴赛次数据.
TEST(MessagePanelPaste, PastePastTheBoundIsRefusedAndNothingTaken) {
  ui::ScopedPrompter prompts;
  const QString atBound(common::kLongestPaste, u'字');
  const QString past = atBound + u'Z';
  const QString refusal = QStringLiteral(
      "要粘贴的内容有65537个字符，多于一次所能粘贴的65536个字符，未粘贴！一条短信远短于此，请只复制所需的内容。");
  const QString held = QStringLiteral("08:00:01来自[139]：甲");
  QWidget body;
  for (const MessagePanelConfig* config :
       {&MessagePanelConfig::chair(), &MessagePanelConfig::field(), &MessagePanelConfig::desk()}) {
    MessagePanel panel(&body, *config, common::MessagePanelPlaces());
    const auto placement = int(config->placement);
    for (QPlainTextEdit* box : {panel.TexAccept, panel.TexSend}) {
      box->setPlainText(held);
      box->moveCursor(QTextCursor::End);
      QGuiApplication::clipboard()->setText(past);
      QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
      EXPECT_EQ(box->toPlainText(), held) << placement;
      EXPECT_EQ(prompts->texts(), QStringList{refusal}) << placement;
      prompts->clear();

      QGuiApplication::clipboard()->setText(atBound);
      QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
      EXPECT_EQ(box->toPlainText(), held + atBound) << placement;
      EXPECT_TRUE(prompts->texts().isEmpty()) << placement;
    }
    if (panel.CmdNext) {
      panel.setSendText(held);
      QGuiApplication::clipboard()->setText(past);
      panel.CmdNext->click();
      EXPECT_EQ(panel.sendText(), held);
      EXPECT_EQ(prompts->texts(), QStringList{refusal});
      prompts->clear();
    }
  }
}
