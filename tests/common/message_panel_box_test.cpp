// The message panel's receive box: each line where the station's placement
// puts it, the rest of the box left as it was, and no more than its bound of
// lines, the newest, however many come.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QWidget>

#include "common/MessagePanel.h"
#include "common/message_panel_texts.h"

using common::MessagePanel;
using common::MessagePanelConfig;

TEST(MessagePanelReceiveBox, LinesGoWhereThePlacementSaysUpToTheBound) {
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

    // More lines than the bound: the newest are kept in their order, the
    // oldest go.
    panel.receiveBoxLines = 100;
    for (int i = 0; i <= 250; ++i) panel.addLine(QString::number(i));
    const QTextDocument* doc = panel.TexAccept->document();
    EXPECT_EQ(doc->blockCount(), 100) << placement;
    const bool onTop = config->placement != MessagePanelConfig::LinePlacement::Append;
    for (int k = 0; k < 100; ++k)
      EXPECT_EQ(doc->findBlockByNumber(onTop ? k : 99 - k).text(), QString::number(250 - k)) << placement;
  }

  // A meet day's messages at the real bound: every one is kept.
  MessagePanel panel(&body, MessagePanelConfig::chair(), common::MessagePanelPlaces());
  for (int i = 1; i <= 20000; ++i) panel.addLine(QString::number(i));
  const QTextDocument* doc = panel.TexAccept->document();
  EXPECT_EQ(doc->blockCount(), 20001);  // the first line follows a line end
  EXPECT_EQ(doc->findBlockByNumber(1).text(), QStringLiteral("1"));
  EXPECT_EQ(doc->lastBlock().text(), QStringLiteral("20000"));
}
