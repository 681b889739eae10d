#pragma once
// The zip container of the .xlsx package. Only for the package's writer.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace files {
class WholeFile;
}

namespace workbook::xlsx {

// The package file: each part is deflated straight into it behind its local
// header, which gets its checksum and sizes once the part is complete.
class ZipWriter {
 public:
  // Writes into `out`, begun; a failure of the disk fails it too.
  explicit ZipWriter(files::WholeFile& out);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;
  bool opened() const { return file_ != nullptr; }

  struct Entry {
    std::string name;
    std::uint32_t crc = 0;
    std::uint64_t compressed = 0, size = 0, offset = 0;
  };

  bool begin(Entry& e);
  // patch: the local header was written before the checksum and sizes
  // were known.
  bool end(Entry& e, bool patch);
  bool write(std::string_view bytes);
  // Writes the central directory and closes the file.
  bool close();

  const QString& error() const { return error_; }
  bool fail(const char* why);
  // A failure of the system's, `err` an errno value.
  bool failSystem(int err);

 private:
  files::WholeFile* out_;
  std::FILE* file_ = nullptr;
  std::uint64_t offset_ = 0;
  std::vector<Entry> entries_;
  QString error_;
};

}  // namespace workbook::xlsx
