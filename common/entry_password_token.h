#pragma once
// The token that stands for a unit's entry password in the entry options file.
// The file lies on a web server that anyone who knows its address can read,
// so the passwords themselves never go into it: the chair writes a token, and
// the unit client derives the same token from the typed password and compares.
//
// Token: lower-case hex of PBKDF2-HMAC-SHA256 over the UTF-8 bytes of the
// password (blanks trimmed), salted with the UTF-8 bytes of the school name
// (blanks trimmed) + "/" + the unit name exactly as it stands in the password
// line, 10,000 iterations, 32 bytes. With six-digit passwords it keeps them out
// of plain sight and slows a guesser; it is not a secret store.
#include <QString>

namespace common {

inline constexpr int kEntryTokenIterations = 10000;
inline constexpr int kEntryTokenBytes = 32;

// 64 lower-case hex digits. Takes some milliseconds: compose a whole meet's
// tokens off the window thread.
QString entryPasswordToken(const QString& school, const QString& unit, const QString& password);

}  // namespace common
