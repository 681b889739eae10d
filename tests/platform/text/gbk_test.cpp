/*
 * Checks conversion between QString and GBK bytes, first in memory and then through files. The
 * common contract is all or nothing: a failed conversion leaves the caller's output alone, and a
 * failed write leaves the old file as it was. Errors carry a position counted from 0 and a line
 * counted from 1, and the tests pin both. Each file test works in a directory of its own, so none
 * depends on another's files.
 */
#include "platform/text/gbk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "disk_room.h"
#include "test_env.h"

namespace {

// Opens without the Text flag so that CR LF pairs arrive unconverted. The check is an EXPECT
// because gtest's ASSERT macros cannot be used in a function that returns a value.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

TEST(Gbk, RoundTripsChineseText) {
  const QString text = QStringLiteral("男子100米 预赛，第1组·李明（北京）—12.34秒");
  QByteArray bytes;
  gbk::Error err;
  ASSERT_TRUE(gbk::encode(text, &bytes, &err)) << err.message.toStdString();
  // 男 is B4D0 in GBK; ASCII stays one byte.
  EXPECT_EQ(bytes.left(2), QByteArray("\xC4\xD0", 2));
  // The two characters before the digits take two bytes each, so "100" starts at byte 4.
  EXPECT_EQ(bytes.mid(4, 3), QByteArray("100"));
  QString back;
  ASSERT_TRUE(gbk::decode(bytes, &back, &err));
  EXPECT_EQ(back, text);
}

TEST(Gbk, ReportsCharacterOutsideGbk) {
  struct Case { QString text; qsizetype pos; QString ch; };
  const Case cases[] = {
      {QStringLiteral("张三😀李四"), 2, QStringLiteral("😀")},
      {QStringLiteral("ab\n\U00020000"), 3, QStringLiteral("\U00020000")},
      {QStringLiteral("x한"), 1, QStringLiteral("한")},
  };
  for (const Case& c : cases) {
    // A recognisable starting value shows that a refused text does not touch the output, not even
    // with the part before the bad character.
    QByteArray bytes("unchanged");
    gbk::Error err;
    EXPECT_FALSE(gbk::encode(c.text, &bytes, &err));
    EXPECT_EQ(bytes, "unchanged");
    EXPECT_EQ(err.position, c.pos);
    EXPECT_EQ(err.character, c.ch);
    EXPECT_TRUE(err.message.contains(c.ch));
    EXPECT_FALSE(bytes.contains('?'));
  }
  gbk::Error err;
  EXPECT_FALSE(gbk::canEncode(QStringLiteral("ab\n\U00020000"), &err));
  EXPECT_EQ(err.line, 2);
}

// The system's converter skips some characters it cannot hold instead of
// refusing them; whatever it leaves out, the bytes would no longer read back
// as the text that was checked. Each must be refused at its place, as any
// other character outside GBK is.
TEST(Gbk, NoCharacterIsLeftOutWithoutAWord) {
  struct Case { const char* label; QString ch; };
  const Case cases[] = {
      {"tag U+E005B", QString::fromUcs4(U"\U000E005B")},
      {"first tag U+E0000", QString::fromUcs4(U"\U000E0000")},
      {"language tag U+E0001", QString::fromUcs4(U"\U000E0001")},
      {"cancel tag U+E007F", QString::fromUcs4(U"\U000E007F")},
      {"variation selector U+FE0F", QString(QChar(0xFE0F))},
      {"variation selector U+E0100", QString::fromUcs4(U"\U000E0100")},
      {"zero width space", QString(QChar(0x200B))},
      {"zero width joiner", QString(QChar(0x200D))},
      {"byte order mark", QString(QChar(0xFEFF))},
      {"lone high surrogate", QString(QChar(0xD800))},
      {"lone low surrogate", QString(QChar(0xDC5B))},
  };
  for (const Case& c : cases) {
    // The three prefixes put the character at the start, after other characters and after a line
    // break, so its place must be worked out and not assumed to be 0.
    for (const QString& before : {QString(), QStringLiteral("张三"), QStringLiteral("a\n李")}) {
      const QString text = before + c.ch + QStringLiteral("四");
      QByteArray bytes("unchanged");
      gbk::Error err;
      EXPECT_FALSE(gbk::encode(text, &bytes, &err)) << c.label;
      EXPECT_EQ(bytes, "unchanged") << c.label;
      EXPECT_EQ(err.position, before.size()) << c.label;
      EXPECT_EQ(err.character, c.ch) << c.label;
      // A pair of units is joined into one code point; a lone surrogate is a single unit and
      // stands for its own value.
      const uint cp = c.ch.size() == 2 ? QChar::surrogateToUcs4(c.ch[0], c.ch[1]) : c.ch[0].unicode();
      const QString named = QStringLiteral("U+") + QString::number(cp, 16).toUpper().rightJustified(4, u'0');
      // The message counts characters from 1 while the position counts from 0: after 张三 the
      // position is 2 and the message names character 3.
      EXPECT_TRUE(err.message.contains(QStringLiteral("第 %1 个字符").arg(before.size() + 1)) &&
                  err.message.contains(named))
          << c.label << ": " << err.message.toStdString();
    }
  }
  // A tag after one GBK does hold, and the same tag where the target holds
  // it: only what is lost is refused.
  gbk::Error err;
  // A null output asks only whether the text can be encoded. Of the two tags, the first is the one
  // reported.
  EXPECT_FALSE(gbk::encode(QStringLiteral("A") + QString::fromUcs4(U"\U000E005B\U000E0041"), nullptr, &err));
  EXPECT_EQ(err.position, 1);
  QByteArray utf8;
  ASSERT_TRUE(gbk::encodeAs(QStringLiteral("旗") + QString::fromUcs4(U"\U000E005B"), "UTF-8", &utf8, &err))
      << err.message.toStdString();
  // Three bytes for 旗 and four for the tag, so nothing was dropped on the way.
  EXPECT_EQ(utf8, QByteArray("\xE6\x97\x97\xF3\xA0\x81\x9B"));

  // GBK's own characters, the rarer ones too, still pass and come back.
  const QString held = QStringLiteral("丂亐€ⅰ㈠┅〇﹌兀嗀﨧");
  QByteArray bytes;
  ASSERT_TRUE(gbk::encode(held, &bytes, &err)) << err.message.toStdString();
  QString back;
  ASSERT_TRUE(gbk::decode(bytes, &back, &err));
  EXPECT_EQ(back, held);
}

// When decoding, the position is a byte offset into the input, not a character index.
TEST(Gbk, ReportsInvalidBytes) {
  gbk::Error err;
  QString out = QStringLiteral("unchanged");
  EXPECT_FALSE(gbk::decode(QByteArray("ab\xFF\xFF", 4), &out, &err));
  EXPECT_EQ(err.position, 2);
  EXPECT_EQ(out, "unchanged");
  // A lead byte cut off at the end of the data.
  EXPECT_FALSE(gbk::decode(QByteArray("ab\xC4", 3), &out, &err));
  // The offset is that of the unfinished lead byte, not the end of the data at 3.
  EXPECT_EQ(err.position, 2);
}

TEST(GbkFile, WritesCrLfAndReadsLinesBack) {
  const QString dir = testenv::freshDir("gbkfile");
  const QString path = dir + "/list.txt";
  // The empty line in the middle and the blank after 李四 must both survive the round trip.
  const QStringList lines{QStringLiteral("01,张三,一中"), QString(), QStringLiteral("02,李四 ,二中")};
  gbk::Error err;
  ASSERT_TRUE(gbk::writeLines(path, lines, &err)) << err.message.toStdString();
  QByteArray expected;
  for (const QString& l : lines) {
    QByteArray b;
    ASSERT_TRUE(gbk::encode(l, &b));
    // Each line is terminated, the last one too. Reading back must therefore not report an extra
    // empty line after the final CR LF.
    expected += b + "\r\n";
  }
  EXPECT_EQ(fileBytes(path), expected);
  QStringList back;
  ASSERT_TRUE(gbk::readLines(path, &back, &err));
  EXPECT_EQ(back, lines);
}

TEST(GbkFile, ReadSplitsOnLfAndCrLfOnly) {
  const QString path = testenv::freshDir("gbkread") + "/mixed.txt";
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // A CR without an LF is ordinary content, two line ends in a row give an empty line, and the
  // last line counts although nothing ends it.
  f.write("a\r\nb\nc\rd\r\n\r\n\xC4\xD0");
  f.close();
  QStringList lines;
  ASSERT_TRUE(gbk::readLines(path, &lines));
  EXPECT_EQ(lines, (QStringList{"a", "b", "c\rd", "", QStringLiteral("男")}));
}

TEST(GbkFile, BadCharacterLeavesFileUntouched) {
  const QString path = testenv::freshDir("gbkbad") + "/keep.txt";
  ASSERT_TRUE(gbk::writeLines(path, {"old"}));
  gbk::Error err;
  // The first line is valid, so this also shows that good lines are not written before a bad one
  // is found.
  EXPECT_FALSE(gbk::writeLines(path, {"new", QStringLiteral("名字😀")}, &err));
  EXPECT_EQ(err.line, 2);
  EXPECT_EQ(err.character, QStringLiteral("😀"));
  EXPECT_EQ(fileBytes(path), QByteArray("old\r\n"));

  const QString missing = testenv::freshDir("gbkbad2") + "/none.txt";
  EXPECT_FALSE(gbk::writeLines(missing, {QStringLiteral("😀")}, &err));
  // Where there was no file before, a refused text must not leave an empty one behind.
  EXPECT_FALSE(QFile::exists(missing));
}

TEST(GbkFile, ReportsUnreadableAndInvalidFiles) {
  const QString dir = testenv::freshDir("gbkerr");
  QStringList lines;
  gbk::Error err;
  EXPECT_FALSE(gbk::readLines(dir + "/absent.txt", &lines, &err));
  EXPECT_FALSE(err.message.isEmpty());
  EXPECT_FALSE(gbk::writeLines(dir + "/no/such/folder/x.txt", {"a"}, &err));
  EXPECT_FALSE(err.message.isEmpty());

  QFile f(dir + "/bad.txt");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("ok\r\nbad\xFF\r\n");
  f.close();
  EXPECT_FALSE(gbk::readLines(dir + "/bad.txt", &lines, &err));
  EXPECT_EQ(err.line, 2);
  // The offset runs over the whole file, not the line: "ok" with its CR LF takes 4 bytes and "bad"
  // 3, which puts the invalid byte at 7.
  EXPECT_EQ(err.position, 7);
}

}  // namespace

namespace {

// GBK text replaced on a disk that takes no more: the old text stays as it
// was and the failure names the file.
TEST(Gbk, AWriteTheDiskCannotTakeLeavesTheOldText) {
  const QString old = QStringLiteral("第一行\r\n");
  // 8000 characters make 16000 bytes in GBK, more than even the largest room of 6144 allows.
  const QString more = QString(QStringLiteral("报名数据")).repeated(2000);
  for (rlim_t room : {rlim_t(0), rlim_t(2048), rlim_t(6144)}) {
    SCOPED_TRACE("with room " + std::to_string(room));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("名单.txt"));
    ASSERT_TRUE(gbk::writeText(path, old));
    const QByteArray before = fileBytes(path);
    gbk::Error err;
    bool ok;
    {
      // The limit is the old file's size plus the room, so the old text itself always fits. The
      // inner block ends the limit before the checks, because the retry below needs to write the
      // full text.
      testenv::FileSizeLimit limit(before.size() + room);
      ok = gbk::writeText(path, more, &err);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(err.message, QStringLiteral("文件“%1”超过了系统允许的大小，无法写入。").arg(path));
    EXPECT_EQ(fileBytes(path), before);
    // Hidden entries are listed as well, so a leftover temporary file with a leading dot would
    // show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("名单.txt")});
    // The same text to the same path now succeeds, which ties the earlier failure to the limit and
    // shows that it left nothing that blocks a later write.
    ASSERT_TRUE(gbk::writeText(path, more, &err)) << err.message.toStdString();
    QString back;
    ASSERT_TRUE(gbk::readText(path, &back));
    EXPECT_EQ(back, more);
  }
}

}  // namespace
