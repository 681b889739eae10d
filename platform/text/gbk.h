#pragma once
// Strict GBK text and files. Station files and server paths are GBK; a
// character that GBK cannot hold is reported, never replaced by "?", so the
// caller can refuse the value before anything is written or sent.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace gbk {

struct Error {
  QString message;        // Chinese text for the user
  qsizetype position = -1;  // encode: index in the QString; decode: byte offset
  QString character;      // encode: the offending character (whole code point)
  int line = 0;           // files: 1-based line number, 0 when not about a line
};

// Text -> GBK bytes. False (and *error filled) when a character is outside GBK.
bool encode(const QString& text, QByteArray* out, Error* error = nullptr);
// The same, as strictly, into another encoding named as iconv knows it
// ("GBK", "UTF-8", ...). An encoding iconv does not know fails with
// error->position -1.
bool encodeAs(const QString& text, const QByteArray& encoding, QByteArray* out,
              Error* error = nullptr);
// GBK bytes -> text. False when the bytes are not valid GBK.
bool decode(const QByteArray& bytes, QString* out, Error* error = nullptr);

// Convenience: true when every character of text has a GBK code.
bool canEncode(const QString& text, Error* error = nullptr);

// Writes each line followed by CR LF as the whole file (files::writeWhole).
// The whole text is encoded first, so a bad character leaves the file
// untouched (not created, not truncated).
bool writeLines(const QString& path, const QStringList& lines, Error* error = nullptr);
// Writes text as it is (no line-end conversion), GBK encoded.
bool writeText(const QString& path, const QString& text, Error* error = nullptr);

// Reads a GBK file and splits it into lines at CR LF or LF (a lone CR stays in
// the line). A line end after the last line does not make an extra empty line.
bool readLines(const QString& path, QStringList* lines, Error* error = nullptr);
// Reads a whole GBK file as text, line ends untouched.
bool readText(const QString& path, QString* text, Error* error = nullptr);

}  // namespace gbk
