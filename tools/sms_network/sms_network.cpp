/*
 * Carries short texts between stations, each on a pseudo-terminal of its own. Bytes a station
 * writes gather in its input buffer, where parseFrames() cuts out "~5" frames; take() answers each
 * well-formed one and deliver() turns it into a "~9" frame for the receiver. Whatever goes to a
 * station passes through queue() into its list of pieces, which pump() writes as the device and
 * the options allow. Socket notifiers and a timer drive this, so the owner's event loop must run.
 */
#include "tools/sms_network/sms_network.h"

#include <QDateTime>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

namespace tools {

namespace {

constexpr int kMaxCounted = 195;      // longest length field of a "~9" frame
constexpr qint64 kPartialLimitMs = 3000;  // a frame not finished by then is dropped
constexpr double kBytesPerMs = 0.96;  // 9600 baud, ten bits a byte

// 7 becomes "007". A number above 999 would come out wider and break the frame; the callers stay
// within kMaxCounted.
QByteArray threeDigits(int n) { return QByteArray::number(n).rightJustified(3, '0'); }

// Type '8' holds two bytes a character, high byte first: 4E 2D gives U+4E2D, and an odd last byte
// is left out. Type '4' is shown as hex, anything else read as Latin-1.
QString payloadText(char typeCode, const QByteArray& payload) {
  QString text;
  if (typeCode == '8') {
    for (int i = 0; i + 1 < payload.size(); i += 2)
      text += QChar(char16_t((uchar(payload[i]) << 8) | uchar(payload[i + 1])));
  } else if (typeCode == '4') {
    text = QString::fromLatin1(payload.toHex(' ').toUpper());
  } else {
    text = QString::fromLatin1(payload);
  }
  return text;
}

QByteArray unicodePayload(const QString& text) {
  QByteArray out;
  for (QChar c : text) {
    out += char(c.unicode() >> 8);
    out += char(c.unicode() & 0xFF);
  }
  return out;
}

// toInt() would also take a sign or blanks, so length fields are checked here first. Empty input
// is refused, which covers a field cut short.
bool allDigits(const QByteArray& b) {
  for (char c : b)
    if (c < '0' || c > '9') return false;
  return !b.isEmpty();
}

}  // namespace

SmsNetwork::SmsNetwork(const SmsNetworkOptions& options, QObject* parent)
    : QObject(parent), options_(options) {
  if (options_.pieces < 1) options_.pieces = 1;
  clock_.start();
  pump_ = new QTimer(this);
  pump_->setInterval(5);
  connect(pump_, &QTimer::timeout, this, &SmsNetwork::pump);
  pump_->start();
}

// The notifiers have no parent, so they are deleted here, while the devices they watch are still
// open.
SmsNetwork::~SmsNetwork() {
  for (auto& s : stations_) {
    delete s->reader;
  }
}

QString SmsNetwork::addStation(const QString& number) {
  const QString n = number.trimmed();
  if (n.isEmpty() || stations_.contains(n) || deviceless_.contains(n)) {
    error_ = QStringLiteral("号码\"%1\"为空或重复").arg(n);
    return QString();
  }
  auto s = std::make_shared<Station>();
  s->number = n;
  if (!s->device.open()) {
    error_ = s->device.error();
    return QString();
  }
  s->master = s->device.master();
  s->path = s->device.path();
  s->reader = new QSocketNotifier(s->master, QSocketNotifier::Read);
  // The notifier's handler keeps this bare pointer. It stays valid because stations_ holds the
  // shared pointer and no method here takes a station out.
  Station* raw = s.get();
  connect(s->reader, &QSocketNotifier::activated, this, [this, raw] { readStation(*raw); });
  stations_.insert(n, s);
  return s->path;
}

bool SmsNetwork::addDevicelessStation(const QString& number) {
  const QString n = number.trimmed();
  if (n.isEmpty() || stations_.contains(n) || deviceless_.contains(n)) {
    error_ = QStringLiteral("号码\"%1\"为空或重复").arg(n);
    return false;
  }
  deviceless_ << n;
  return true;
}

QString SmsNetwork::devicePath(const QString& number) const {
  const auto it = stations_.find(number);
  return it == stations_.end() ? QString() : (*it)->path;
}

QStringList SmsNetwork::numbers() const { return QStringList(stations_.keys()) + deviceless_; }

QString SmsNetwork::shown(const QString& text) {
  QString t = text;
  // Backslashes go first; done last, this would double the ones just added for CR and LF.
  t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  t.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
  t.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
  return t;
}

void SmsNetwork::note(const QString& line) {
  const QString stamped = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz ")) + line;
  log_ << stamped;
  emit logged(stamped);
}

QByteArray SmsNetwork::answerFrame(const QByteArray& messageId) { return "~1" + messageId + "^"; }

QByteArray SmsNetwork::reportFrame(const QByteArray& what) {
  QByteArray body = what.left(kMaxCounted);
  // "^" ends a frame, so none may stand inside the body.
  body.replace('^', '?');
  return "~Z" + threeDigits(int(body.size())) + body + "^";
}

QByteArray SmsNetwork::deliveryFrame(char typeCode, const QByteArray& from, const QByteArray& payload) {
  // The 3 counts the type and the two digits of the sender's length. From "801" with four payload
  // bytes it is 3 + 3 + 4 = 10, giving "~9010", the type, "03", "801", the payload and "^". An
  // empty result tells the caller the text does not fit.
  const int length = 3 + int(from.size()) + int(payload.size());
  if (length > kMaxCounted || from.size() > 99) return QByteArray();
  return "~9" + threeDigits(length) + typeCode + QByteArray::number(from.size()).rightJustified(2, '0') + from +
         payload + "^";
}

void SmsNetwork::readStation(Station& s) {
  char buf[4096];
  // Reads until nothing is left. This relies on the master side being non-blocking; otherwise the
  // last read would hold up the event loop.
  for (;;) {
    const ssize_t n = ::read(s.master, buf, sizeof buf);
    if (n > 0) {
      s.in.append(buf, int(n));
      continue;
    }
    break;  // EAGAIN, or EIO while no one holds the far end: nothing to read
  }
  parseFrames(s);
}

void SmsNetwork::parseFrames(Station& s) {
  for (;;) {
    const qsizetype start = s.in.indexOf('~');
    if (start < 0) {
      s.in.clear();
      break;
    }
    s.in.remove(0, start);
    // "~", the kind and three length digits are needed before a frame can be judged; until then
    // the bytes wait for the next read.
    if (s.in.size() < 5) break;
    const QByteArray digits = s.in.mid(2, 3);
    if (s.in[1] != '5' || !allDigits(digits)) {
      note(QStringLiteral("%1 的帧无法识别，已退回报告").arg(s.number));
      queue(s, reportFrame("BAD FRAME"));
      // Only the "~" is dropped, so a good frame that begins among the following bytes is still
      // found.
      s.in.remove(0, 1);
      continue;
    }
    // The length leaves out the five bytes before it ends and the closing "^", hence 6 more.
    const int total = digits.toInt() + 6;
    if (s.in.size() < total) break;
    const QByteArray frame = s.in.left(total);
    s.in.remove(0, total);
    take(s, frame);
  }
  s.partialSince = s.in.isEmpty() ? -1 : (s.partialSince < 0 ? clock_.elapsed() : s.partialSince);
}

void SmsNetwork::take(Station& from, const QByteArray& frame) {
  // "~5" LLL type id(3) flag NN number payload "^"
  const int length = frame.mid(2, 3).toInt();
  const char type = frame.size() > 5 ? frame[5] : 0;
  const QByteArray id = frame.mid(6, 3);
  const QByteArray nn = frame.mid(10, 2);
  // Type, id, flag and NN make 7 counted bytes, so a shorter length cannot hold them, and the
  // number must fit in what remains.
  const bool shaped = frame.endsWith('^') && length >= 7 && (type == '0' || type == '4' || type == '8') &&
                      allDigits(nn) && 7 + nn.toInt() <= length;
  if (!shaped) {
    note(QStringLiteral("%1 的帧格式错误，已退回报告").arg(from.number));
    queue(from, reportFrame("BAD FRAME"));
    return;
  }
  const int n = nn.toInt();
  const QByteArray to = frame.mid(12, n);
  const QByteArray payload = frame.mid(12 + n, length - 7 - n);
  // Queued before delivery, so the sender gets the answer ahead of any report or receipt.
  queue(from, answerFrame(id));
  deliver(from.number, QString::fromLatin1(to), type, payload, &from);
}

// The sender is null for a text that no device sent; a refusal is then told only by the return
// value and error_.
bool SmsNetwork::deliver(const QString& from, const QString& to, char typeCode, const QByteArray& payload,
                         Station* sender) {
  const QString text = payloadText(typeCode, payload);
  auto refuse = [&](const QString& why, const QByteArray& report) {
    error_ = why;
    note(QStringLiteral("未送达 %1 -> %2: %3").arg(from, to, why));
    if (sender) queue(*sender, reportFrame(report));
    return false;
  };
  if (deviceless_.contains(to)) {
    note(QStringLiteral("送达 %1 -> %2（无设备）: %3").arg(from, to, shown(text)));
    emit textForStation(from, to, text);
    emit delivered(from, to, text);
    return true;
  }
  const auto it = stations_.find(to);
  if (it == stations_.end()) return refuse(QStringLiteral("号码 %1 不在网内").arg(to), "UNKNOWN NUMBER " + to.toLatin1());
  const QByteArray frame = deliveryFrame(typeCode, from.toLatin1(), payload);
  if (frame.isEmpty()) return refuse(QStringLiteral("短信过长"), "TOO LONG");
  queue(**it, frame);
  note(QStringLiteral("送达 %1 -> %2: %3").arg(from, to, shown(text)));
  emit delivered(from, to, text);
  if (options_.receipts && sender)
    queue(*sender, deliveryFrame('0', to.toLatin1(), "@@return receipt@@"));
  return true;
}

bool SmsNetwork::sendAs(const QString& from, const QString& to, const QString& text) {
  return deliver(from.trimmed(), to.trimmed(), '8', unicodePayload(text), nullptr);
}

// Only the first two commas divide the line: "801,802,a,b" sends "a,b" from 801 to 802.
bool SmsNetwork::typeLine(const QString& line) {
  const qsizetype c1 = line.indexOf(QLatin1Char(','));
  const qsizetype c2 = c1 < 0 ? -1 : line.indexOf(QLatin1Char(','), c1 + 1);
  if (c2 < 0) {
    error_ = QStringLiteral("请按\"发信号码,收信号码,内容\"输入");
    return false;
  }
  QString text;
  const QString raw = line.mid(c2 + 1);
  for (qsizetype i = 0; i < raw.size(); ++i) {
    // Undoes shown(). An unknown escape, or a backslash at the very end, stays as typed.
    if (raw[i] == u'\\' && i + 1 < raw.size()) {
      const QChar e = raw[i + 1];
      if (e == u'r' || e == u'n' || e == u'\\') {
        text += e == u'r' ? QChar(u'\r') : e == u'n' ? QChar(u'\n') : QChar(u'\\');
        ++i;
        continue;
      }
    }
    text += raw[i];
  }
  return sendAs(line.left(c1), line.mid(c1 + 1, c2 - c1 - 1), text);
}

void SmsNetwork::queue(Station& s, const QByteArray& frame) {
  const int pieces = qMin(options_.pieces, int(frame.size()));
  // Rounded up so that the pieces cover the frame: 5 bytes in 4 pieces gives a size of 2, so 2, 2
  // and 1 go out and the empty fourth ends the loop.
  const qsizetype size = (frame.size() + pieces - 1) / pieces;
  for (int i = 0; i < pieces; ++i) {
    const QByteArray piece = frame.mid(i * size, size);
    if (piece.isEmpty()) break;
    s.out.push_back({piece, i == 0 ? 0 : options_.pauseMs});
  }
  // Starts writing at once instead of waiting for the next timer tick.
  pump();
}

void SmsNetwork::pump() {
  const qint64 now = clock_.elapsed();
  for (auto& sp : stations_) {
    Station& s = *sp;
    if (s.partialSince >= 0 && now - s.partialSince > kPartialLimitMs) {
      note(QStringLiteral("%1 的帧不完整，已丢弃").arg(s.number));
      queue(s, reportFrame("INCOMPLETE FRAME"));
      s.in.clear();
      s.partialSince = -1;
    }
    while (!s.out.empty()) {
      Segment& seg = s.out.front();
      // The pause before a piece starts once the piece before it is out.
      if (seg.due < 0) seg.due = now + seg.pauseMs;
      if (now < seg.due) break;
      qsizetype allowed = seg.bytes.size();
      if (options_.pace) {
        // After a first start or an idle spell the pace counts from 5 ms ago, one tick, so the
        // silence does not build up into a burst.
        if (s.lastWrite == 0 || now - s.lastWrite > 100) s.lastWrite = now - 5;
        // 5 ms allow 4.8, so 4 bytes; below one byte nothing goes out this time.
        allowed = qMin(allowed, qsizetype((now - s.lastWrite) * kBytesPerMs));
        if (allowed <= 0) break;
      }
      const ssize_t n = ::write(s.master, seg.bytes.constData(), size_t(allowed));
      if (n <= 0) break;  // the device's buffer is full: later
      // Moves on by the time the bytes take, not to now, so unused time carries over: 4 bytes
      // count as 4 ms, and the next tick has 6 ms to spend, 5 bytes.
      if (options_.pace) s.lastWrite += qint64(n / kBytesPerMs);
      seg.bytes.remove(0, n);
      // A piece written in part stays at the front, keeping the bytes in order.
      if (!seg.bytes.isEmpty()) break;
      s.out.pop_front();
    }
  }
}

}  // namespace tools
