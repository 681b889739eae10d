#include "common/entry_password_token.h"

#include <QByteArray>

#include <openssl/evp.h>

#include "platform/text/basic.h"

namespace common {

QString entryPasswordToken(const QString& school, const QString& unit, const QString& password) {
  const QByteArray secret = basic::Trim(password).toUtf8();
  const QByteArray salt = (basic::Trim(school) + QLatin1Char('/') + unit).toUtf8();
  unsigned char out[kEntryTokenBytes];
  const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                                   reinterpret_cast<const unsigned char*>(salt.constData()),
                                   int(salt.size()), kEntryTokenIterations, EVP_sha256(),
                                   kEntryTokenBytes, out);
  // Only an allocation failure inside the library can make it fail; an empty
  // token then matches no line, so no password is ever accepted by mistake.
  if (ok != 1) return QString();
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(out), kEntryTokenBytes).toHex());
}

}  // namespace common
