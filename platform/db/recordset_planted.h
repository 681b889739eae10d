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
