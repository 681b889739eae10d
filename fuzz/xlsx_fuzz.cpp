// The .xlsx reader. An input whose first byte is even is an archive as it
// stands. Mutated archives mostly fail their checksums, so an odd first byte
// makes the rest the parts themselves, split at NUL bytes (sheet, shared
// strings, workbook, workbook relationships), packed here into an archive
// with the rest of a workbook: the mutations then reach the part readers.
#include <zip.h>

#include <cstddef>
#include <cstdint>

#include "platform/workbook/reader_parts.h"

namespace {

const char* const kNames[] = {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/workbook.xml",
                              "xl/_rels/workbook.xml.rels"};
const char kDefaultRels[] =
    "<Relationships>"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
    "Target=\"sharedStrings.xml\"/></Relationships>";
const char kPackageRels[] =
    "<Relationships><Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";

QByteArray pack(const QList<QByteArray>& parts) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_source_keep(out);
  zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &err);
  QByteArray bytes;
  if (z) {
    // libzip reads the data at zip_close: it must live until then.
    QList<QByteArray> kept;
    auto add = [&](const char* name, const QByteArray& data) {
      kept.push_back(data);
      const QByteArray& d = kept.back();
      zip_source_t* s = zip_source_buffer(z, d.constData(), zip_uint64_t(d.size()), 0);
      const zip_int64_t i = zip_file_add(z, name, s, ZIP_FL_OVERWRITE);
      if (i < 0) zip_source_free(s);
      else zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0);
    };
    add("_rels/.rels", QByteArray(kPackageRels));
    const QByteArray rels = parts.size() > 3 ? parts[3] : QByteArray(kDefaultRels);
    for (int i = 0; i < 3 && i < parts.size(); ++i) add(kNames[i], parts[i]);
    add(kNames[3], rels);
    if (zip_close(z) == 0 && zip_source_open(out) == 0) {
      char chunk[4096];
      zip_int64_t n;
      while ((n = zip_source_read(out, chunk, sizeof chunk)) > 0) bytes.append(chunk, qsizetype(n));
      zip_source_close(out);
    } else {
      zip_discard(z);
    }
  }
  zip_source_free(out);
  zip_error_fini(&err);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  if (data[0] & 1) bytes = pack(bytes.split('\0'));
  std::vector<workbook::detail::SheetData> sheets;
  QString error;
  if (workbook::detail::readXlsxBytes(bytes, QStringLiteral("fuzz.xlsx"), &sheets, &error)) {
    for (const auto& s : sheets)
      if (s.rows > 1048576 || s.cols > 16384) __builtin_trap();
  } else if (error.isEmpty()) {
    __builtin_trap();
  }
  return 0;
}
