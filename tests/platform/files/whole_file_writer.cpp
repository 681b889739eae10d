// Writes one file through the one writer, as a program of the meet does, so
// a test can watch its system calls from outside or kill it mid-write.
//
//   whole_file_writer <how> <path> <bytes> [pause]
//
// how: whole (writeWhole), stream (WholeFile in pieces, as a PDF), at
// (WholeFile with a header patched by writeAt, as a workbook), keep
// (writeWhole that leaves a file already there alone; with "pause", a
// WholeFile that does). The file holds <bytes> bytes of a known pattern.
// With "pause" a streaming writer says
// "writing" once its first piece is written and waits for a line on its input before
// it goes on. Prints "ok" or the refusal (and, for keep, "existed" on a line
// of its own when the writer told that a file stood there), and ends 0 or 1.
#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files/whole_file.h"

namespace {

QByteArray pattern(qsizetype n) {
  QByteArray out(n, '\0');
  for (qsizetype i = 0; i < n; ++i) out[i] = char('a' + i % 26);
  return out;
}

void waitForGo() {
  std::puts("writing");
  std::fflush(stdout);
  char line[16];
  if (!std::fgets(line, sizeof line, stdin)) std::exit(3);
}

bool stream(files::WholeFile& f, const QByteArray& bytes, bool pause, bool patchHeader) {
  constexpr qsizetype kPiece = 1000;
  constexpr qsizetype kHeader = 8;
  const qsizetype header = patchHeader ? std::min(kHeader, bytes.size()) : 0;
  if (header > 0 && f.write(QByteArray(header, '\0')) != header) return false;
  for (qsizetype at = header; at < bytes.size(); at += kPiece) {
    if (f.write(bytes.mid(at, kPiece)) < 0) return false;
    if (pause && at == header) waitForGo();
  }
  return header == 0 || f.writeAt(0, bytes.constData(), header);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const std::string how = argv[1];
  const QString path = QString::fromLocal8Bit(argv[2]);
  const QByteArray bytes = pattern(std::stoll(argv[3]));
  const bool pause = argc > 4 && std::strcmp(argv[4], "pause") == 0;
  QString error;
  bool ok = false;
  bool existed = false;
  if (how == "keep" && pause) {
    files::WholeFile f(path, files::Existing::Keep);
    ok = f.begin(&error) && stream(f, bytes, pause, false) && f.commit(&error);
    if (!ok && error.isEmpty()) error = f.failureText();
    existed = f.existed();
  } else if (how == "whole" || how == "keep") {
    ok = files::writeWhole(path, bytes, &error, how == "keep" ? files::Existing::Keep : files::Existing::Replace,
                           &existed);
  } else if (how == "stream" || how == "at") {
    files::WholeFile f(path);
    ok = f.begin(&error) && stream(f, bytes, pause, how == "at") && f.commit(&error);
    if (!ok && error.isEmpty()) error = f.failureText();
  } else {
    return 2;
  }
  std::puts(ok ? "ok" : error.toUtf8().constData());
  if (existed) std::puts("existed");
  return ok ? 0 : 1;
}
