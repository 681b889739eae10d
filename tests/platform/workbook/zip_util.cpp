#include "zip_util.h"

#include <QFile>

#include <zip.h>

namespace ziputil {

QByteArray member(const QString& zipPath, const QString& name) {
  int err = 0;
  zip_t* z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &err);
  if (!z) return {};
  QByteArray out;
  zip_stat_t st;
  if (zip_stat(z, name.toUtf8().constData(), 0, &st) == 0) {
    if (zip_file_t* f = zip_fopen(z, name.toUtf8().constData(), 0)) {
      out.resize(qsizetype(st.size));
      const zip_int64_t n = zip_fread(f, out.data(), st.size);
      out.resize(n < 0 ? 0 : qsizetype(n));
      zip_fclose(f);
    }
  }
  zip_discard(z);
  return out;
}

bool write(const QString& zipPath, const QList<QPair<QString, QByteArray>>& members) {
  int err = 0;
  zip_t* z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) return false;
  for (const auto& [name, data] : members) {
    // libzip reads the buffer at close time; keep copies alive until then.
    // An empty member has no buffer: libzip would not free one given.
    char* copy = nullptr;
    if (!data.isEmpty()) {
      copy = static_cast<char*>(malloc(size_t(data.size())));
      memcpy(copy, data.constData(), size_t(data.size()));
    }
    zip_source_t* src = zip_source_buffer(z, copy, zip_uint64_t(data.size()), 1);
    if (!src || zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
      zip_discard(z);
      return false;
    }
  }
  return zip_close(z) == 0;
}

namespace {

// A record of the binary format: its type and its size, each seven bits a
// byte from the lowest, the high bit set where another byte follows.
QByteArray record(unsigned type, const QByteArray& body = {}) {
  QByteArray out;
  auto varint = [&out](unsigned n) {
    do {
      out += char((n & 0x7F) | (n > 0x7F ? 0x80 : 0));
      n >>= 7;
    } while (n);
  };
  varint(type);
  varint(unsigned(body.size()));
  return out + body;
}

QByteArray le32(quint32 n) {
  QByteArray out;
  for (int i = 0; i < 4; ++i) out += char(n >> (8 * i));
  return out;
}

// A counted string: its length in UTF-16 units, then those units.
QByteArray wide(const QString& s) {
  return le32(quint32(s.size())) + QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

}  // namespace

QList<QPair<QString, QByteArray>> binaryWorkbook() {
  const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  // Begin and end the book, the list of sheets, one sheet (visible, tab 1,
  // its relationship and its name); the sheet, and its empty data.
  const QByteArray book = record(0x83) + record(0x8F) +
                          record(0x9C, le32(0) + le32(1) + wide(QStringLiteral("rId1")) + wide(QStringLiteral("名单"))) +
                          record(0x90) + record(0x84);
  const QByteArray sheet = record(0x81) + record(0x91) + record(0x92) + record(0x82);
  return {
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
       "\n"
       R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
       R"(<Default Extension="bin" ContentType="application/vnd.ms-excel.sheet.binary.macroEnabled.main"/>)"
       R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
       R"(<Default Extension="xml" ContentType="application/xml"/>)"
       R"(<Override PartName="/xl/worksheets/sheet1.bin" ContentType="application/vnd.ms-excel.worksheet"/>)"
       R"(</Types>)"},
      {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.bin\"/>"
                      "</Relationships>"},
      {"xl/workbook.bin", book},
      {"xl/_rels/workbook.bin.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.bin\"/>"
       "</Relationships>"},
      {"xl/worksheets/sheet1.bin", sheet},
  };
}

}  // namespace ziputil
