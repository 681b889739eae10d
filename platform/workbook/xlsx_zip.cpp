#include "platform/workbook/xlsx_zip.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "platform/files/whole_file.h"

namespace workbook::xlsx {

namespace {

void put16(std::string& out, unsigned v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// The fields a local header and a directory entry share, from "version
// needed" to "extra field length".
void putCommon(std::string& out, const ZipWriter::Entry& e) {
  put16(out, 20);      // version needed: deflate
  put16(out, 0);       // flags
  put16(out, 8);       // deflate
  put16(out, 0);       // time 00:00:00
  put16(out, 0x21);    // date 1980-01-01, as the spreadsheet program's packages carry
  put32(out, e.crc);
  put32(out, std::uint32_t(e.compressed));
  put32(out, std::uint32_t(e.size));
  put16(out, unsigned(e.name.size()));
  put16(out, 0);       // extra field length
}

}  // namespace

// Buffered through a stream of its own on the file's descriptor: the parts
// go out in big writes, and the stream's every failure is heard (fclose()
// reports the last buffer's) before the file is committed.
ZipWriter::ZipWriter(files::WholeFile& out) : out_(&out) {
  const int fd = out.descriptor() >= 0 ? ::dup(out.descriptor()) : -1;
  if (fd < 0) return;
  file_ = ::fdopen(fd, "wb");
  if (!file_) ::close(fd);
}

ZipWriter::~ZipWriter() {
  if (file_) std::fclose(file_);
}

bool ZipWriter::begin(Entry& e) {
  e.offset = offset_;
  std::string header;
  put32(header, 0x04034b50);
  putCommon(header, e);
  header += e.name;
  return write(header);
}

bool ZipWriter::end(Entry& e, bool patch) {
  if (e.size > 0xFFFFFFFFull || e.compressed > 0xFFFFFFFFull || e.offset > 0xFFFFFFFFull)
    return fail("工作簿过大");
  if (!patch) {
    entries_.push_back(e);
    return true;
  }
  std::string fields;
  put32(fields, e.crc);
  put32(fields, std::uint32_t(e.compressed));
  put32(fields, std::uint32_t(e.size));
  if (std::fseek(file_, long(e.offset + 14), SEEK_SET) != 0 ||
      std::fwrite(fields.data(), 1, fields.size(), file_) != fields.size() ||
      std::fseek(file_, 0, SEEK_END) != 0)
    return failSystem(errno);
  entries_.push_back(e);
  return true;
}

bool ZipWriter::write(std::string_view bytes) {
  if (!error_.isEmpty()) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return failSystem(errno);
  offset_ += bytes.size();
  return true;
}

bool ZipWriter::close() {
  std::string dir;
  for (const Entry& e : entries_) {
    put32(dir, 0x02014b50);
    put16(dir, 20);  // made by: FAT file attributes, zip 2.0
    putCommon(dir, e);
    put16(dir, 0);   // comment length
    put16(dir, 0);   // disk
    put16(dir, 0);   // internal attributes
    put32(dir, 0);   // external attributes
    put32(dir, std::uint32_t(e.offset));
    dir += e.name;
  }
  if (offset_ + dir.size() > 0xFFFFFFFFull) return fail("工作簿过大");
  const std::uint32_t dirOffset = std::uint32_t(offset_);
  std::string end;
  put32(end, 0x06054b50);
  put16(end, 0);
  put16(end, 0);
  put16(end, unsigned(entries_.size()));
  put16(end, unsigned(entries_.size()));
  put32(end, std::uint32_t(dir.size()));
  put32(end, dirOffset);
  put16(end, 0);
  if (!write(dir) || !write(end)) return false;
  const int rc = std::fclose(file_);
  file_ = nullptr;
  if (rc != 0) return failSystem(errno);
  return true;
}

bool ZipWriter::failSystem(int err) {
  out_->failWith(err);
  if (error_.isEmpty()) error_ = out_->failureText();
  return false;
}

bool ZipWriter::fail(const char* why) {
  if (error_.isEmpty()) error_ = QString::fromLocal8Bit(why);
  return false;
}

}  // namespace workbook::xlsx
