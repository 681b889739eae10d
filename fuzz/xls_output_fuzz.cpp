// What the program does with whatever the .xls helper gives back. The first
// byte says how the helper ended: its low two bits a clean exit, an exit
// status, a signal, or a stop by the caller (time-out or too much output);
// the rest is what it wrote.
#include <sys/wait.h>

#include <cstddef>
#include <cstdint>

#include "platform/workbook/reader_parts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  using namespace workbook::detail;
  XlsRun run;
  run.started = true;
  const int how = data[0] & 3, arg = data[0] >> 2;
  switch (how) {
    case 0: run.waitStatus = W_EXITCODE(0, 0); break;
    case 1: run.waitStatus = W_EXITCODE(arg, 0); break;
    case 2: run.waitStatus = arg ? arg : SIGSEGV; break;
    default:
      run.waitStatus = W_EXITCODE(0, 0);
      run.timedOut = arg & 1;
      run.tooMuchOutput = !(arg & 1);
      break;
  }
  run.output = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  std::vector<SheetData> sheets;
  QString error;
  const bool ok = takeXlsRun(run, QStringLiteral("fuzz.xls"), &sheets, &error);
  if (ok && run.waitStatus != 0) __builtin_trap();
  if (!ok && (!sheets.empty() || error.isEmpty())) __builtin_trap();
  for (const SheetData& s : sheets)
    if (s.rows > 65536 || s.cols > 256) __builtin_trap();
  return 0;
}
