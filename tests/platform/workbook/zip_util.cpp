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

}  // namespace ziputil
