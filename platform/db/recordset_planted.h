#pragma once
// A build for the seeded check's own test plants faults in the recordset's
// fast paths, one at a time as that test switches them on, to show the check
// finds each. Every other build compiles the plain code alone.
//
// 19: the statement cache hands out the plain UPDATE of every row by key
//     where the one that keeps the columns a row does not give is asked
//     for, once the plain one of the same columns is kept: a bulk write of
//     many sets of columns then writes Null into the columns a row does not
//     give (KeepingKeyedUpdateHandsOutThePlainOne).
// 15: a requery rebuilds the key index over what it held, without
//     clearing it first: the keys of rows gone (deleted by another
//     connection, a new row's temporary one, a rowid of 0 or below) still
//     find a row (KeyIndexNotClearedBeforeARequeryRebuildsIt).
// 17: a row of rowid 0 read from the table takes 0 for its bookmark, which
//     is no bookmark (RowidZeroTakenForItsOwnBookmark).
// 20: resync() keeps the column indexes built over the values it reads
//     anew (ResyncKeepsTheColumnIndexes).
// 21: a Batch resync() whose dropped deletes bring rows back before the
//     current row keeps the current row's place among the rows kept
//     before them (ResyncLosesTheCurrentRowAmongRowsBack).
// The grid model:
// 22: a row taken out below the grid's current row moves the grid's
//     current row up one, as a row taken out above it must
//     (GridCurrentRowMovedByARowGoneBelowIt).
// 23: a value changed in a hidden column is not told by dataChanged()
//     (HiddenColumnsChangeUntold).
#ifdef MEET_RECORDSET_PLANTED
namespace db::planted {
extern int fault;
// How many compiled statements a recordset keeps before it gives them all
// up, and how often it has: the check sets a small number to walk through
// that path in every seed, where a whole program rarely gets there.
extern long long keptStatements;
extern long long statementsGivenUp;
}
#define MEET_PLANTED(n) (::db::planted::fault == (n))
#define MEET_KEPT_STATEMENTS (::db::planted::keptStatements)
#define MEET_STATEMENTS_GIVEN_UP() (++::db::planted::statementsGivenUp)
#else
#define MEET_PLANTED(n) false
#define MEET_KEPT_STATEMENTS (256)
#define MEET_STATEMENTS_GIVEN_UP() ((void)0)
#endif
