#pragma once
// How many statements every recordset of the process has compiled to write
// rows, so far: a test holds a bulk write to compiling each one once, which
// a time cannot show on a busy machine.
namespace db {
long long writeStatementsCompiled();
}
