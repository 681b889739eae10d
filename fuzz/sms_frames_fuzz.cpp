// The SMS device's byte stream as the serial port delivers it: the input is
// the stream. It is gathered whole, one byte at a time and in pieces cut
// where the input says; every way must hand over the same messages and
// reports. A message the stations can send is then built into its frame,
// delivered as the simulated network delivers it, and must come out as sent.
#include <cstddef>
#include <cstdint>

#include <QStringList>

#include "common/sms_frames.h"
#include "platform/text/basic.h"
#include "tools/sms_network/sms_network.h"

namespace {

// What a gatherer handed over, in order, and whether every batch was taken.
struct Gathered {
  QStringList events;
  bool allTaken = true;
};

Gathered gather(const QByteArray& stream, const QList<qsizetype>& cuts) {
  Gathered g;
  common::FrameGatherer f;
  f.onMessage = [&](const common::ReceivedFrame& r) {
    g.events << QStringLiteral("message|") + r.dataType + u'|' + r.number + u'|' + r.text + u'|' +
                    (r.receipt ? u'R' : u'-');
  };
  f.onReport = [&](const QString& report) { g.events << QStringLiteral("report|") + report; };
  f.onDeviceReport = [&] { g.events << QStringLiteral("device"); };
  qsizetype from = 0;
  for (qsizetype cut : cuts) {
    if (cut <= from || cut >= stream.size()) continue;
    g.allTaken = f.feed(stream.mid(from, cut - from)) && g.allTaken;
    from = cut;
  }
  g.allTaken = f.feed(stream.mid(from)) && g.allTaken;
  return g;
}

bool startsWith(const QStringList& whole, const QStringList& part) {
  return part.size() <= whole.size() && whole.mid(0, part.size()) == part;
}

// A received "data" payload as the gatherer shows it.
QString shownData(const QByteArray& payload) {
  QString text;
  for (char c : payload) text += u' ' + QString::fromLatin1(QByteArray(1, c).toHex().toUpper());
  return text;
}

void roundTrip(const QByteArray& input) {
  const QString message = QString::fromUtf8(input.left(300));
  const QString from = QStringLiteral("13912345678");
  for (const char* type : {"char", "data", "unicode"}) {
    QByteArray frame;
    if (common::buildSendFrame(false, QStringLiteral("13800000001"), QString::fromLatin1(type), message,
                               QStringLiteral("007"), true, &frame) != u"OK")
      continue;
    // "~5" LLL type id(3) flag NN number payload "^": the network takes the
    // payload out and hands it on in a "~9" frame with the sender's number.
    const int length = frame.mid(2, 3).toInt();
    const int n = frame.mid(10, 2).toInt();
    if (!frame.endsWith('^') || frame.size() != length + 6) __builtin_trap();
    const QByteArray payload = frame.mid(12 + n, length - 7 - n);
    const QByteArray delivery = tools::SmsNetwork::deliveryFrame(frame[5], from.toLatin1(), payload);
    if (delivery.isEmpty()) __builtin_trap();
    const QByteArray stream = tools::SmsNetwork::answerFrame("007") + delivery;
    const qsizetype cut = input.isEmpty() ? 1 : 1 + qsizetype(uint8_t(input[0])) % stream.size();
    const Gathered g = gather(stream, {cut});
    const Gathered whole = gather(stream, {});
    const QString m = basic::Trim(message);
    const bool receipt = qstrcmp(type, "char") == 0 && m == u"@@return receipt@@";
    if (g.events != whole.events || !g.allTaken || g.events.size() != (receipt ? 3 : 2)) __builtin_trap();
    const QString text = qstrcmp(type, "data") == 0 ? shownData(payload) : m;
    if (g.events[0] != u"device" || g.events[1] != QStringLiteral("message|") + QString::fromLatin1(type) + u'|' +
                                                        from + u'|' + text + u'|' + (receipt ? u'R' : u'-'))
      __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray stream(reinterpret_cast<const char*>(data), qsizetype(size));
  const Gathered whole = gather(stream, {});

  QList<qsizetype> everyByte;
  for (qsizetype i = 1; i < stream.size(); ++i) everyByte << i;
  // Cuts where the stream's own bytes say, as a port hands over what has
  // come so far.
  QList<qsizetype> chosen;
  qsizetype at = 0;
  for (qsizetype i = 0; i < stream.size() && chosen.size() < 16; ++i) {
    at += 1 + uint8_t(stream[i]) % 23;
    chosen << at;
  }
  for (const QList<qsizetype>& cuts : {everyByte, chosen}) {
    const Gathered cut = gather(stream, cuts);
    if (whole.allTaken) {
      if (cut.events != whole.events || !cut.allTaken) __builtin_trap();
    } else if (!startsWith(cut.events, whole.events)) {
      // A batch that failed drops the rest of itself: what came before the
      // failure is still handed over, however the stream was cut.
      __builtin_trap();
    }
  }
  roundTrip(stream);
  return 0;
}
