// meet_xls_reader <file.xls>: reads a .xls workbook and writes its sheets and
// cells to standard output for WorkbookReader. It runs as a program of its own
// because the .xls library can crash, overrun or grow without bound on a
// damaged file; the caller limits its memory and time and refuses anything
// but a clean exit with well-formed output.
//
// Output (bytes; every record ends with a line feed):
//   "MEETXLS 1"
//   then "REFUSED invalid" or "REFUSED password", or any number of
//     "SHEET <n>"               followed by n bytes of UTF-8 name and a line feed
//     "CELL <row> <col> N <n>"  followed by n bytes of a decimal number and a line feed
//     "CELL <row> <col> T <n>"  followed by n bytes of UTF-8 text and a line feed
//   then "END".
// Rows and columns count from 1 and rise within a sheet; numbers are finite.
#include <freexl.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void put(const std::string& head, const char* data, size_t size) {
  std::fwrite(head.data(), 1, head.size(), stdout);
  std::fwrite(data, 1, size, stdout);
  std::fputc('\n', stdout);
}

void record(const char* text) {
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
}

// Lets the tests show that the caller survives a helper that goes wrong.
void testFault() {
  const char* fault = std::getenv("MEET_XLS_READER_FAULT");
  if (!fault) return;
  if (std::strcmp(fault, "crash") == 0) std::abort();
  if (std::strcmp(fault, "hang") == 0) {
    for (;;) pause();
  }
  if (std::strcmp(fault, "balloon") == 0) {
    for (;;) {
      const size_t block = size_t(1) << 20;
      char* p = static_cast<char*>(std::malloc(block));
      if (!p) std::abort();
      p[0] = 1;
    }
  }
  if (std::strcmp(fault, "garbage") == 0) {
    record("MEETXLS 1");
    record("CELL 1 1 T 99999");
    record("END");
    std::exit(0);
  }
}

int readBook(const char* path) {
  const void* handle = nullptr;
  if (freexl_open(path, &handle) != FREEXL_OK) {
    if (handle) freexl_close(handle);
    record("REFUSED invalid");
    return 0;
  }
  unsigned int info = 0;
  if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
    freexl_close(handle);
    record("REFUSED password");
    return 0;
  }
  unsigned int count = 0;
  if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count > 65535) {
    freexl_close(handle);
    record("REFUSED invalid");
    return 0;
  }
  for (unsigned int i = 0; i < count; ++i) {
    const char* name = nullptr;
    if (freexl_get_worksheet_name(handle, (unsigned short)i, &name) != FREEXL_OK || !name) name = "";
    put("SHEET " + std::to_string(std::strlen(name)) + "\n", name, std::strlen(name));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(handle, (unsigned short)i) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK)
      return 1;
    if (rows > 65536 || cols > 256) return 1;
    for (unsigned int r = 0; r < rows; ++r) {
      for (unsigned short c = 0; c < cols; ++c) {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) continue;
        const std::string at = "CELL " + std::to_string(r + 1) + " " + std::to_string(c + 1);
        char number[64];
        switch (v.type) {
          case FREEXL_CELL_INT: {
            const int n = std::snprintf(number, sizeof number, "%d", v.value.int_value);
            put(at + " N " + std::to_string(n) + "\n", number, size_t(n));
            break;
          }
          case FREEXL_CELL_DOUBLE: {
            if (!std::isfinite(v.value.double_value)) break;
            const int n = std::snprintf(number, sizeof number, "%.17g", v.value.double_value);
            put(at + " N " + std::to_string(n) + "\n", number, size_t(n));
            break;
          }
          // The library knows a date or time cell by its format and gives
          // only its own text of it (whole seconds, no format of the sheet's):
          // it stays text, so that no time or date reads as a bare number.
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
          case FREEXL_CELL_DATE:
          case FREEXL_CELL_DATETIME:
          case FREEXL_CELL_TIME: {
            const char* text = v.value.text_value ? v.value.text_value : "";
            const size_t n = std::strlen(text);
            if (n > 0) put(at + " T " + std::to_string(n) + "\n", text, n);
            break;
          }
          default:
            break;
        }
      }
    }
  }
  freexl_close(handle);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: meet_xls_reader <file.xls>\n", stderr);
    return 2;
  }
  testFault();
  record("MEETXLS 1");
  const int rc = readBook(argv[1]);
  if (rc != 0) return rc;
  record("END");
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
