// The SMS device's frames: the send frame and its result codes, and the
// gatherer that finds messages in the device's bytes.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <unistd.h>

#include "common/sms_frames.h"

using common::buildSendFrame;
using common::FrameGatherer;
using common::ReceivedFrame;

namespace {

// The process's resident memory now.
qint64 residentBytes() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = f.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

QString send(const QString& tel, const QString& type, const QString& message, const QString& id = "000",
             bool open = true, QByteArray* frame = nullptr) {
  QByteArray f;
  const QString r = buildSendFrame(false, tel, type, message, id, open, &f);
  if (frame) *frame = f;
  return r;
}

// The frames that reached the window, in order, as "type|number|text".
struct Collected {
  FrameGatherer g;
  QStringList seen;
  int reports = 0;
  Collected() {
    g.onMessage = [this](const ReceivedFrame& f) {
      if (!f.receipt) seen << f.dataType + "|" + f.number + "|" + f.text;
      else seen << "receipt|" + f.number;
    };
    g.onDeviceReport = [this] { ++reports; };
    g.onReport = [this](const QString& r) { seen << "report|" + r; };
    g.onDropped = [this](const QString& number) { seen << "dropped|" + number; };
  }
};

// A "~9" frame for `number` with a unicode payload.
QByteArray incoming(const QByteArray& number, const QString& text, char type = '8') {
  QByteArray payload;
  if (type == '8') {
    for (QChar c : text) payload += char(c.unicode() >> 8), payload += char(c.unicode() & 0xFF);
  } else {
    payload = text.toLatin1();
  }
  const int length = 3 + int(number.size()) + int(payload.size());
  return "~9" + QByteArray::number(length).rightJustified(3, '0') + type +
         QByteArray::number(number.size()).rightJustified(2, '0') + number + payload + "^";
}

}  // namespace

TEST(SendFrame, TheThreeExamplesByteForByte) {
  QByteArray f;
  EXPECT_EQ(buildSendFrame(false, "12345", "unicode", "AB", "000", true, &f), "OK");
  EXPECT_EQ(f, hex("7E 35 30 31 36 38 30 30 30 30 30 35 31 32 33 34 35 00 41 00 42 5E"));
  EXPECT_EQ(buildSendFrame(false, "12345", "char", "AB", "000", true, &f), "OK");
  EXPECT_EQ(f, hex("7E 35 30 31 34 30 30 30 30 30 30 35 31 32 33 34 35 41 42 5E"));
  EXPECT_EQ(buildSendFrame(true, "12345", "data", "ab c", "007", true, &f), "OK");
  EXPECT_EQ(f, hex("7E 35 30 31 34 34 30 30 37 31 30 35 31 32 33 34 35 AB 0C 5E"));
}

TEST(SendFrame, ResultCodesInTestOrder) {
  const QString a70(70, u'中'), a71(71, u'中'), c140(140, u'x'), c141(141, u'x');
  struct Case {
    QString tel, type, message, id;
    bool open;
    const char* result;
  } cases[] = {
      {"   ", "unicode", "x", "000", true, "ERR1"},
      {"", "nonsense", "", "1", false, "ERR1"},        // the number first
      {"123", "nonsense", "", "000", true, "ERR2"},    // then the message, before trimming
      {"123", "Unicode", "x", "000", true, "ERR3"},
      {"123", "unicode", "x", "0", false, "ERR4"},     // the port before the id
      {"123", "unicode", "x", " 12", true, "ERR8"},
      {"123", "unicode", "x", "中00", true, "ERR7"},   // an id character of two bytes
      {"123", "char", c141 + "中", "000", true, "ERR5"},  // char: the length before the characters
      {"123", "char", "a中", "000", true, "ERR6"},
      {"123", "char", QString(QChar(0x80)), "000", true, "ERR7"},  // no byte of its own: never a "?"
      {"123", "data", QString(141, u'A') + "G", "000", true, "ERR6"},  // data: the characters first
      {"123", "data", QString(141, u'A'), "000", true, "ERR5"},
      {"123", "data", "   ", "000", true, "ERR7"},
      {"123", "unicode", a71, "000", true, "ERR5"},
      {QString(100, u'1'), "unicode", "x", "000", true, "ERR7"},
      {"12中", "unicode", "x", "000", true, "ERR7"},
      {"123", "unicode", a70, "000", true, "OK"},
      {"123", "char", c140, "000", true, "OK"},
      {"123", "unicode", "   ", "abc", true, "OK"},  // blanks alone: an empty payload
      {QString(99, u'1'), "char", "x", "000", true, "OK"},
  };
  for (const Case& c : cases) {
    QByteArray f = "untouched";
    EXPECT_EQ(buildSendFrame(false, c.tel, c.type, c.message, c.id, c.open, &f), c.result)
        << c.tel.left(12).toStdString() << " " << c.type.toStdString() << " " << c.message.left(8).toStdString();
    if (QString(c.result) != "OK") EXPECT_EQ(f, "untouched");
  }
}

TEST(SendFrame, PayloadsAndLengths) {
  QByteArray f;
  // 70 unicode characters: p = 140, frame 153 + n bytes.
  ASSERT_EQ(send("123", "unicode", QString(70, u'中'), "000", true, &f), "OK");
  EXPECT_EQ(f.size(), 153 + 3);
  EXPECT_EQ(f.mid(2, 3), "150");
  // Blanks at the ends are dropped; line breaks stay.
  ASSERT_EQ(send(" 9 ", "unicode", "  A\r\n ", "000", true, &f), "OK");
  EXPECT_EQ(f, QByteArray("~501480000019") + hex("0041000D000A") + "^");
  // The smallest length field: one-digit number, empty payload.
  ASSERT_EQ(send("9", "char", " ", "000", true, &f), "OK");
  EXPECT_EQ(f, "~500800000019^");
  ASSERT_EQ(send("123456789", "char", "x", "abc", true, &f), "OK");
  EXPECT_EQ(f.mid(5, 7), "0abc009");
  ASSERT_EQ(send("1", "data", "0a 1B", "000", true, &f), "OK");
  EXPECT_EQ(f.right(3), hex("0A1B5E"));
}

TEST(FrameGatherer, TheWorkedExample) {
  Collected c;
  ASSERT_TRUE(c.g.feed(hex("7E 39 30 31 32 38 30 37 31 32 33 34 35 36 37 4E 2D 5E")));
  EXPECT_EQ(c.seen, QStringList{"unicode|1234567|中"});
  EXPECT_FALSE(c.g.frameOpen());
}

TEST(FrameGatherer, FramesAcrossAndWithinBatches) {
  const QByteArray a = incoming("139", "第一"), b = incoming("138", "第二");
  {
    // Bytes before the first "~" are ignored; a frame split over three batches comes once.
    Collected c;
    c.g.feed("noise" + a.left(4));
    c.g.feed(a.mid(4, 5));
    EXPECT_TRUE(c.seen.isEmpty());
    c.g.feed(a.mid(9));
    EXPECT_EQ(c.seen, QStringList{"unicode|139|第一"});
  }
  {
    // Two frames in one batch, each handled whole before the next byte.
    Collected c;
    QStringList during;
    c.g.onMessage = [&](const ReceivedFrame& f) { during << f.number + f.text; };
    c.g.feed(a + b);
    EXPECT_EQ(during, (QStringList{"139第一", "138第二"}));
  }
  {
    // "^" and "~" inside a payload neither end nor restart the frame.
    Collected c;
    c.g.feed(incoming("1", "~^x", '0'));
    EXPECT_EQ(c.seen, QStringList{"char|1|~^x"});
  }
  {
    // A stray "~" opens an answer frame that swallows the real frame to its "^".
    Collected c;
    c.g.feed("~" + a + b);
    EXPECT_EQ(c.seen, QStringList{"unicode|138|第二"});
  }
  {
    // A "Z" report between two messages disturbs neither; answer frames neither.
    Collected c;
    c.g.feed(a + "~Z003abc^" + "~1000^" + "~^" + b);
    EXPECT_EQ(c.seen, (QStringList{"unicode|139|第一", "report|abc", "unicode|138|第二"}));
    EXPECT_EQ(c.reports, 3);
  }
}

TEST(FrameGatherer, PayloadTypesAndReceipts) {
  Collected c;
  QByteArray data = "~9007" "4" "02" "77";
  data += hex("00FF") + "^";
  c.g.feed(data);
  EXPECT_EQ(c.seen.last(), "data|77| 00 FF");
  // A receipt sets the type and number but keeps the text and raises nothing.
  c.g.feed(incoming("555", "@@return receipt@@", '0'));
  EXPECT_EQ(c.seen.last(), "receipt|555");
  c.g.feed(incoming("555", "@@return receipt@@", '8'));
  EXPECT_EQ(c.seen.last(), "unicode|555|@@return receipt@@");
  // An odd unicode payload drops its last byte; the next frame pairs afresh.
  c.g.feed(QByteArray("~9007" "8" "01" "1") + hex("4E2D41") + "^");
  EXPECT_EQ(c.seen.last(), "unicode|1|中");
  c.g.feed(incoming("1", "好"));
  EXPECT_EQ(c.seen.last(), "unicode|1|好");
  // An unknown type code changes nothing.
  const int before = int(c.seen.size());
  c.g.feed("~9006" "2" "01" "1AB^");
  EXPECT_FALSE(c.g.frameOpen());
  EXPECT_EQ(c.seen.size(), before);
}

// A message frame cut short by silence is dropped and told, with the
// sender's number once all of it came; device answers and reports are not
// messages and go untold.
TEST(FrameGatherer, SilenceTellsOfEachMessageItCutShort) {
  const QByteArray msg = incoming("13900000001", "好");  // the number ends at byte 19
  struct Case {
    const char* why;
    QByteArray before;
    QStringList seen;
  } cases[] = {
      {"type only", msg.left(2), {"dropped|"}},
      {"half the number", msg.left(14), {"dropped|"}},
      {"the whole number", msg.left(19), {"dropped|13900000001"}},
      {"payload cut", msg.left(msg.size() - 2), {"dropped|13900000001"}},
      {"end mark missing only", msg.left(msg.size() - 1), {"dropped|13900000001"}},
      {"a whole message, then silence", msg, {"unicode|13900000001|好"}},
      {"report cut", QByteArray("~Z010REFU"), {}},
      {"answer cut", QByteArray("~OK"), {}},
      {"nothing", QByteArray(), {}},
  };
  for (const Case& k : cases) {
    Collected c;
    c.g.feed(k.before);
    c.g.silence();
    c.g.silence();  // a second tick finds nothing open
    EXPECT_EQ(c.seen, k.seen) << k.why;
    EXPECT_FALSE(c.g.frameOpen()) << k.why;
  }
}

TEST(FrameGatherer, BadLengthsAndSilence) {
  const QByteArray good = incoming("1", "好");
  struct Case {
    const char* why;
    QByteArray bytes;
    QStringList seen;
  } cases[] = {
      {"length not digits", "~9x12" "8" "01" "1" + good, {"unicode|1|好"}},
      {"end mark missing", QByteArray("~9006" "8" "01" "1AB!") + good, {"unicode|1|好"}},
      {"number length no digits", QByteArray("~9006" "8" "a1" "1AB^") + good, {"unicode|1|好"}},
      {"number longer than the frame", QByteArray("~9006" "8" "09" "1AB^") + good, {"unicode|1|好"}},
      {"length 000 swallows what follows", QByteArray("~9000") + good + good, {}},
  };
  for (const Case& k : cases) {
    Collected c;
    c.g.feed(k.bytes);
    EXPECT_EQ(c.seen, k.seen) << k.why;
  }
  {
    // The length 196 frame is abandoned at its 202nd byte with the rest of the batch.
    Collected c;
    QByteArray big = "~9196" "8" "01" "1" + QByteArray(192, 'a') + "^";
    EXPECT_FALSE(c.g.feed(big + good));
    EXPECT_TRUE(c.seen.isEmpty());
    EXPECT_FALSE(c.g.frameOpen());
    EXPECT_TRUE(c.g.feed(good));
    EXPECT_EQ(c.seen, QStringList{"unicode|1|好"});
  }
  {
    // Silence drops a partial frame; its rest is ignored up to the next "~".
    Collected c;
    c.g.feed(good.left(7));
    c.g.silence();
    c.g.feed(good.mid(7) + good);
    EXPECT_EQ(c.seen, (QStringList{"dropped|", "unicode|1|好"}));
  }
  {
    // A device that babbles an answer frame without end: nothing of it is
    // held, and its end and the next frame are read as ever.
    Collected c;
    ASSERT_TRUE(c.g.feed("~A"));
    const QByteArray babble(1024 * 1024, 'x');
    // Counted from the fourth megabyte: what the first feeds cost once (and
    // ThreadSanitizer's shadow of it) is no holding; 28 MB held would be.
    qint64 before = 0;
    for (int k = 0; k < 32; ++k) {
      if (k == 4) before = residentBytes();
      ASSERT_TRUE(c.g.feed(babble));
    }
    EXPECT_TRUE(c.g.frameOpen());
    EXPECT_LT(residentBytes() - before, 16 * 1024 * 1024);
    c.g.feed("^" + good);
    EXPECT_EQ(c.reports, 1);
    EXPECT_EQ(c.seen, QStringList{"unicode|1|好"});
  }
  EXPECT_EQ(FrameGatherer::ParseFrameLength("012"), 12);
  EXPECT_EQ(FrameGatherer::ParseFrameLength("99"), -1);
  EXPECT_EQ(FrameGatherer::ParseFrameLength("1a2"), -1);
  EXPECT_EQ(FrameGatherer::ParseFrameLength("9999"), 999);
}
