#pragma once
// The SMS device's byte frames, as plain code that needs no port.
//
// Sending: one "~5" frame per short message,
//   "~" "5" LLL type id(3) flag NN number payload "^"   (LLL = 7 + n + p)
// built by buildSendFrame(), which also gives the device control's result
// code ("OK", "ERR1" .. "ERR8").
//
// Receiving: the device writes "~9" frames (a message, or a delivery receipt),
// "~Z" reports, both counted by their length digits, and answer frames of any
// other code that run to the first "^". FrameGatherer takes the device's
// bytes batch by batch, as they arrive, and hands over each message it finds.
#include <QByteArray>
#include <QString>

#include <array>
#include <functional>

namespace common {

// The longest message of each data type: characters for "char" and
// "unicode", hexadecimal digits for "data".
constexpr int kMaxCharMessage = 140;
constexpr int kMaxDataDigits = 140;
constexpr int kMaxUnicodeMessage = 70;

// Checks one message and its destination and builds its frame. Returns "OK"
// with *frame set, or the first failing test's code with *frame untouched.
// `portOpen` stands for the port's state at the time of the call ("ERR4").
QString buildSendFrame(bool telType, const QString& telNo, const QString& dataType,
                       const QString& message, const QString& messageID, bool portOpen,
                       QByteArray* frame);

// What a received "~9" frame carries.
struct ReceivedFrame {
  QString dataType;  // "char", "data" or "unicode"
  QString number;    // the sender's number
  QString text;      // the decoded payload
  bool receipt = false;  // a delivery receipt ("char" "@@return receipt@@")
};

class FrameGatherer {
 public:
  // The frame buffer holds positions 0 to 200: a counted frame is at most
  // 201 bytes long, so its length field is at most 195.
  static constexpr int kBufferSize = 201;

  // Called for each "~9" frame that decodes, receipts included, before the
  // gatherer looks at the next byte.
  std::function<void(const ReceivedFrame&)> onMessage;
  // Called for everything else the device reports: a "Z" frame, a receipt or
  // an answer frame.
  std::function<void()> onDeviceReport;
  // Called with the text of each "Z" frame (the device refusing a message,
  // for one), before onDeviceReport.
  std::function<void(const QString& report)> onReport;

  // Called when silence cuts a message ("~9") frame short and it is dropped,
  // with the sender's number when that much of the frame had come, else
  // empty.
  std::function<void(const QString& number)> onDropped;

  // Hands over one receive batch. False when the batch failed (a frame ran
  // past the buffer, a handler threw): the rest of the batch is dropped and
  // no frame is open afterwards.
  bool feed(const QByteArray& batch);
  // A second of silence: a partial frame is dropped (onDropped tells of a
  // message frame).
  void silence();

  // 0 to 999 from the first three characters, -1 when the text is shorter or
  // one of them is no digit.
  static int ParseFrameLength(const QString& text);
  // Decodes one complete counted frame of `size` bytes. A "9" frame whose
  // type code or number length cannot be right is dropped unseen.
  void ParseMessageFrame(const unsigned char* frame, int size);

  bool frameOpen() const { return open_; }

 private:
  void take(unsigned char b);

  bool open_ = false;
  std::array<unsigned char, kBufferSize> buffer_{};
  int position_ = 0;
  int expectedSize_ = 0;
  int sinceStart_ = 0;
  QString accumulator_;
};

}  // namespace common
