#pragma once
// A build for the seeded check's own test plants faults in the recordset's
// fast paths, one at a time as that test switches them on, to show the check
// finds each. Every other build compiles the plain code alone.
#ifdef MEET_RECORDSET_PLANTED
namespace db::planted {
extern int fault;
}
#define MEET_PLANTED(n) (::db::planted::fault == (n))
#else
#define MEET_PLANTED(n) false
#endif
